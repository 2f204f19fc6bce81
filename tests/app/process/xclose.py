#!/usr/bin/env python3
"""Asks an X11 window to close, as a window manager's close button does: a
WM_DELETE_WINDOW client message. The program then runs its own close path.

    xclose.py <window id>      (decimal or 0x hexadecimal, as xwininfo shows)
"""
import ctypes
import ctypes.util
import sys


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def x11_library():
    """libX11 with the signatures this script calls."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def request_close(x11, display, window):
    """Sends the window WM_DELETE_WINDOW; False when it was not sent."""
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.send_event = 1
    event.xclient.display = display
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    sent = bool(x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)))
    x11.XFlush(display)
    return sent


def main():
    window = int(sys.argv[1], 0)
    x11 = x11_library()
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("xclose.py: no X display")
    if not request_close(x11, display, window):
        sys.exit("xclose.py: the event was not sent")
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
