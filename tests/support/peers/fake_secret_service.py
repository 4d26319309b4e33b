#!/usr/bin/python3
"""A Secret Service that misbehaves, for the token store's failure tests.

Usage: fake_secret_service.py MODE
  leave-at-prompt  creating a collection needs a prompt; showing it makes the service quit
                   without ever sending Completed
  wrong-open       OpenSession answers with a value of the wrong type
  wrong-search     the collection exists, but SearchItems answers with a text
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MODE = sys.argv[1]
SERVICE = "org.freedesktop.Secret.Service"
PROMPT = "/org/freedesktop/secrets/prompt/p1"
COLLECTION = "/org/freedesktop/secrets/collection/veltrane_2dcli"

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
loop = GLib.MainLoop()


class Prompt(dbus.service.Object):
    @dbus.service.method("org.freedesktop.Secret.Prompt", in_signature="s", out_signature="")
    def Prompt(self, window_id):
        GLib.timeout_add(50, loop.quit)


class Collection(dbus.service.Object):
    @dbus.service.method("org.freedesktop.Secret.Collection", in_signature="a{ss}", out_signature="s")
    def SearchItems(self, attributes):
        return "not a list of paths"


class Service(dbus.service.Object):
    @dbus.service.method(SERVICE, in_signature="sv", out_signature="v")
    def OpenSession(self, algorithm, value):
        if MODE == "wrong-open":
            return dbus.Int32(7, variant_level=1)
        raise NotImplementedError

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        paths = [COLLECTION] if MODE == "wrong-search" else []
        return dbus.Array(paths, signature="o", variant_level=1)

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        return ("/", PROMPT)


class GoodSession(Service):
    """OpenSession as a service should answer it."""

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, value):
        return (dbus.String("", variant_level=1), "/org/freedesktop/secrets/session/s1")


(Service if MODE == "wrong-open" else GoodSession)(bus, "/org/freedesktop/secrets")
Prompt(bus, PROMPT)
Collection(bus, COLLECTION)
name = dbus.service.BusName("org.freedesktop.secrets", bus)
loop.run()
