#!/usr/bin/env python3
"""Destroys an X window from this client, as any X client may when no window manager runs.
Usage: destroy_window.py WINDOW_ID"""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("destroy_window: cannot open the display")
x11.XDestroyWindow(display, int(sys.argv[1], 0))
x11.XSync(display, 0)
x11.XCloseDisplay(display)
