# A desktop notification service for the tests: answers on the session bus
# under the standard name and writes each notification it is given, one JSON
# object a line, to the file named on the command line.
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.next_id = 1

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notifier", "gyrel-tests", "1.0", "1.2")

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.log.write(json.dumps({"app": str(app), "summary": str(summary), "body": str(body)}) + "\n")
        self.next_id += 1
        return self.next_id

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    log = open(sys.argv[1], "a", buffering=1)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(IFACE, bus)
    Server(bus, log)
    log.write(json.dumps({"ready": True}) + "\n")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
