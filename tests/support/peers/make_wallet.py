# Creates the KWallet wallet named by the only argument with an empty password, without the
# dialog kwalletd5 would show: the salt file is written first, then the wallet is opened with the
# key PAM would hand over at login (PBKDF2-HMAC-SHA512 of the password). Checks that a plain
# open() then answers with a handle.
import hashlib
import os
import sys

import dbus

name = sys.argv[1]
directory = os.path.join(os.environ['XDG_DATA_HOME'], 'kwalletd')
os.makedirs(directory, mode=0o700, exist_ok=True)
salt = os.urandom(56)
with open(os.path.join(directory, name + '.salt'), 'wb') as f:
    f.write(salt)
key = hashlib.pbkdf2_hmac('sha512', b'', salt, 50000, 56)

wallet = dbus.Interface(dbus.SessionBus().get_object('org.kde.kwalletd5', '/modules/kwalletd5'),
                        'org.kde.KWallet')
wallet.pamOpen(name, dbus.ByteArray(key), dbus.Int32(0), signature='sayi')
# Without the wallet, open() waits on a dialog nobody sees: a short timeout turns that into an error.
handle = wallet.open(name, dbus.Int64(0), 'keyring', timeout=5)
if handle < 0:
    sys.exit(f'open({name}) returned {handle}')
