#!/usr/bin/env bash
# A short veltrane session against the local dev service: sign in, look around, write a post,
# upload a file, call the API's operations directly, sign out. Everything runs in a temporary
# home with a throwaway pass store and a passphrase-less gpg key, so neither your configuration
# nor your own secret store is touched.
# Usage: scripts/demo.sh [build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
veltrane_bin="$build/veltrane"
devserver_bin="$build/tools/devserver/veltrane-devserver"

demo=$(mktemp -d /tmp/veltrane-demo-XXXXXX)
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  GNUPGHOME="$demo/gnupg" gpgconf --kill gpg-agent 2>/dev/null || true
  rm -rf "$demo"
}
trap cleanup EXIT

export HOME="$demo" GNUPGHOME="$demo/gnupg" PASSWORD_STORE_DIR="$demo/password-store"
unset XDG_CONFIG_HOME DISPLAY
# No session bus for this session: the token goes to the throwaway pass store.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$demo/no-bus"
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key 'veltrane demo <demo@example.invalid>' future-default default never 2>/dev/null
pass init demo@example.invalid >/dev/null 2>&1 || { echo "could not set up the demo pass store" >&2; exit 1; }

"$devserver_bin" --port 0 --quiet > "$demo/server.out" &
server_pid=$!
for _ in $(seq 100); do grep -q listening "$demo/server.out" 2>/dev/null && break; sleep 0.05; done
base_url=$(grep -o 'http://[0-9.]*:[0-9]*' "$demo/server.out")
echo "Local dev service: $base_url (username demo, password demo)"

# A word as a shell reads it back: as it is when it holds nothing the shell would act on, else in
# single quotes.
shell_word() {
  if [[ $1 =~ ^[A-Za-z0-9_@%+=:,./-]+$ ]]; then
    printf '%s' "$1"
  else
    printf "'%s'" "${1//\'/\'\\\'\'}"
  fi
}
# Shows the command as it can be pasted into a shell, then runs it.
step() {
  printf '\n$ veltrane'
  for word in "$@"; do printf ' %s' "$(shell_word "$word")"; done
  printf '\n'
  "$veltrane_bin" "$@"
}
printf '{"title": "Hello from the demo", "body": "Written by veltrane."}\n' > "$demo/post.json"
printf 'not really a picture\n' > "$demo/cat.png"

step config set --base-url "$base_url"
step auth login --username demo --password demo
step auth whoami
step sites list
step --site blog posts create --file "$demo/post.json"
step --site blog posts list --size 5
step --site blog posts list --size 5 --output json
step --site blog media upload --path "$demo/cat.png" --title "A cat"
step --site blog media list
step api groups
step api endpoints --filter posts
step api posts get-by-site-identifier-posts --path-param site_identifier=blog --query size=1 --output yaml
step auth logout
