#!/usr/bin/env python3
"""Closes the program's main window the moment it appears, as a user who
closes it at once would: a WM_DELETE_WINDOW client message, sent as soon as a
top-level window titled "Kavrolinth <version>" exists ("created", before the
program has even shown it) or as soon as it is mapped ("mapped").

    xclose-on-appear.py created|mapped [timeout seconds] [report]

Prints "ready" once it watches the display (start the program after that),
then "closed <window>" when it sent the message. With "report" it sends
nothing and prints "appeared <window>" at that moment instead, for the caller
to act on. Exits 1 when no such window appeared in time.
"""
import ctypes
import re
import sys
import time

from xclose import request_close, x11_library

CREATE_NOTIFY = 16
MAP_NOTIFY = 19
PROPERTY_NOTIFY = 28
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROPERTY_CHANGE_MASK = 1 << 22
TITLE = re.compile(rb"Kavrolinth [0-9.]+$")


class AnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class PropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xany", AnyEvent), ("xproperty", PropertyEvent),
                ("pad", ctypes.c_long * 24)]


def main():
    moment = sys.argv[1] if len(sys.argv) > 1 else "mapped"
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    report = len(sys.argv) > 3 and sys.argv[3] == "report"
    x11 = x11_library()
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    # A window of the program may be gone before it is looked at.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    ignore = handler_type(lambda display, error: 0)
    x11.XSetErrorHandler(ignore)

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("xclose-on-appear.py: no X display")
    root = x11.XDefaultRootWindow(display)
    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    x11.XFlush(display)
    print("ready", flush=True)

    def is_main_window(window):
        name = ctypes.c_char_p()
        if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
            return False
        return bool(TITLE.match(name.value))

    def close(window):
        if report:
            print("appeared 0x%x" % window, flush=True)
            return
        request_close(x11, display, window)
        print("closed 0x%x" % window, flush=True)

    start = time.monotonic()
    event = XEvent()
    while time.monotonic() - start < timeout:
        if not x11.XPending(display):
            time.sleep(0.0005)
            continue
        x11.XNextEvent(display, ctypes.byref(event))
        kind = event.type
        if moment == "created" and kind == CREATE_NOTIFY:
            # The title comes just after the window: watch it.
            window = event.xany.window
            x11.XSelectInput(display, window, PROPERTY_CHANGE_MASK)
            x11.XFlush(display)
            if is_main_window(window):
                close(window)
                return 0
        elif moment == "created" and kind == PROPERTY_NOTIFY:
            if is_main_window(event.xproperty.window):
                close(event.xproperty.window)
                return 0
        elif moment == "mapped" and kind == MAP_NOTIFY:
            if is_main_window(event.xany.window):
                close(event.xany.window)
                return 0
    print("no main window within %.0f s" % timeout, flush=True)
    return 1


if __name__ == "__main__":
    sys.exit(main())
