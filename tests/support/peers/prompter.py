# Stands in for gnome-keyring's system prompter (gcr-prompter, which needs a display): owns
# org.gnome.keyring.SystemPrompter on the session bus and answers every password prompt with the
# password given as the only argument, and every confirmation with "continue".
import sys

import gi

gi.require_version('Gcr', '3')
from gi.repository import Gcr, Gio, GLib, GObject  # noqa: E402

PASSWORD = sys.argv[1] if len(sys.argv) > 1 else ''


class Prompt(GObject.Object, Gcr.Prompt):
    # The system prompter sets these from the daemon's request and reads some back.
    title = GObject.Property(type=str)
    message = GObject.Property(type=str)
    description = GObject.Property(type=str)
    warning = GObject.Property(type=str)
    password_new = GObject.Property(type=bool, default=False)
    password_strength = GObject.Property(type=int, default=0)
    choice_label = GObject.Property(type=str)
    choice_chosen = GObject.Property(type=bool, default=False)
    caller_window = GObject.Property(type=str)
    continue_label = GObject.Property(type=str)
    cancel_label = GObject.Property(type=str)

    def do_prompt_password_async(self, cancellable, callback, user_data):
        print(f'password prompt: {self.props.title!r} warning={self.props.warning!r}', file=sys.stderr, flush=True)
        # The unlock prompt comes with "unlock automatically whenever I'm logged in" ticked; left
        # ticked, gnome-keyring keeps the password in the login keyring and never prompts again.
        self.props.choice_chosen = False
        # The callback already carries its user data.
        Gio.Task.new(self, cancellable, callback).return_boolean(True)

    def do_prompt_password_finish(self, result):
        # A warning means the last answer was refused: give up instead of looping on it.
        return None if self.props.warning else PASSWORD

    def do_prompt_confirm_async(self, cancellable, callback, user_data):
        print(f'confirm prompt: {self.props.message!r}', file=sys.stderr, flush=True)
        Gio.Task.new(self, cancellable, callback).return_boolean(True)

    def do_prompt_confirm_finish(self, result):
        return Gcr.PromptReply.CONTINUE

    def do_prompt_close(self):
        pass


def main():
    loop = GLib.MainLoop()
    prompter = Gcr.SystemPrompter.new(Gcr.SystemPrompterMode.SINGLE, Prompt.__gtype__)
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    # Registered before the name is owned, so a caller that sees the name finds the object.
    prompter.register(connection)
    Gio.bus_own_name_on_connection(connection, 'org.gnome.keyring.SystemPrompter',
                                   Gio.BusNameOwnerFlags.NONE, None, lambda *_: loop.quit())
    loop.run()
    sys.exit('lost the name org.gnome.keyring.SystemPrompter')


main()
