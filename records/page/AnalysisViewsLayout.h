#pragma once

#include <QList>
#include <QObject>

#include <functional>

class DravisoneSettings;
class QSplitter;

// The heights of the records page's stacked views (signal view,
// intervallogram, panel row). Until the user moves their splitter the signal
// view gets the room its channels need (at least a third), the other two
// share the rest; once the user has moved it, the heights the user chose are
// kept in the application's settings and given back, in proportion, at every
// size of the page and after a restart.
class AnalysisViewsLayout : public QObject
{
    Q_OBJECT
public:
    // channels: the number of channels the signal view shows now.
    AnalysisViewsLayout(QSplitter *views, DravisoneSettings *settings, std::function<int()> channels,
                        QObject *parent = nullptr);

    // Sizes the views for the current record, unless the user chose them.
    void fit();
    bool userChosen() const { return !m_chosen.isEmpty(); }

    // The heights for a record of `channels` channels in `height` pixels:
    // the signal view a row of `channelRoom` pixels per channel plus
    // `signalExtra` (never less than a third, never so much that the other
    // two get less than their minimums), the rest two parts to the
    // intervallogram and three to the panel row.
    static QList<int> fittedHeights(int height, int channels, int channelRoom, int signalExtra,
                                    int intervallogramMinimum, int panelRowMinimum);
    // "h1,h2,h3" and back; empty for a text that is not three positive heights.
    static QString heightsText(const QList<int> &heights);
    static QList<int> parseHeights(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QSplitter *m_views;
    DravisoneSettings *m_settings;
    std::function<int()> m_channels;
    QList<int> m_chosen; // the user's heights; empty while the page fits them
};
