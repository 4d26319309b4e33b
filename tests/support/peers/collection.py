# Secret Service collection calls that may need a prompt, followed through to the prompt's
# Completed signal:
#   collection.py create LABEL   prints "completed PATH" or "dismissed"
#   collection.py lock PATH      locks it (gnome-keyring locks without a prompt)
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = 'org.freedesktop.secrets'

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
service = dbus.Interface(bus.get_object(SERVICE, '/org/freedesktop/secrets'), 'org.freedesktop.Secret.Service')


def follow(prompt):
    """Runs a prompt and returns (dismissed, result)."""
    loop = GLib.MainLoop()
    outcome = {}

    def completed(dismissed, result):
        outcome['value'] = (bool(dismissed), result)
        loop.quit()

    obj = bus.get_object(SERVICE, prompt)
    # Subscribed before Prompt() is called, so a fast Completed is not missed.
    obj.connect_to_signal('Completed', completed, dbus_interface='org.freedesktop.Secret.Prompt')
    dbus.Interface(obj, 'org.freedesktop.Secret.Prompt').Prompt('')
    GLib.timeout_add_seconds(10, loop.quit)
    loop.run()
    if 'value' not in outcome:
        sys.exit(f'prompt {prompt} never completed')
    return outcome['value']


command, argument = sys.argv[1], sys.argv[2]
if command == 'create':
    path, prompt = service.CreateCollection({'org.freedesktop.Secret.Collection.Label': argument}, '')
    if prompt != '/':
        dismissed, path = follow(prompt)
        if dismissed:
            print('dismissed')
            sys.exit(0)
    print('completed', path)
elif command == 'lock':
    locked, prompt = service.Lock([dbus.ObjectPath(argument)])
    if prompt != '/':
        dismissed, locked = follow(prompt)
    if argument not in [str(p) for p in locked]:
        sys.exit(f'{argument} was not locked')
else:
    sys.exit(f'unknown command {command}')
