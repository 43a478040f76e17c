#!/usr/bin/env bash
# Runs one replay headless beside the reference contact server: starts the server on a free
# loopback port with a fresh database, runs the replay with web.base_url pointing at it, then
# checks what the server stored against the replay's own lines
#   #list-count N          the number of stored messages
#   #list-contains TEXT    TEXT appears in one line of `contact-server --list`
# Extra game arguments come from a first line "#! ..." as for every replay.
set -euo pipefail
escape=$1 server=$2 replay=$3 fixtures=$4

work=$(mktemp -d)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --host 127.0.0.1 --port 0 --db "$work/messages.db" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
port=
for _ in $(seq 100); do
  line=$(head -n 1 "$work/server.out" 2>/dev/null || true)
  if [[ $line == "listening on 127.0.0.1:"* ]]; then
    port=${line##*:}
    break
  fi
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $port ]]; then
  echo "contact-server did not start:" >&2
  cat "$work/server.err" >&2
  exit 2
fi

args=()
first=$(head -n 1 "$replay")
if [[ $first == '#!'* ]]; then
  line=${first#'#!'}
  line=${line//'${FIXTURES}'/$fixtures}
  read -r -a args <<<"$line"
fi
mkdir "$work/data"
"$escape" --headless --data-dir "$work/data" "${args[@]}" --set "web.base_url=http://127.0.0.1:$port" \
  --replay "$replay"

"$server" --list --db "$work/messages.db" >"$work/list.txt"
status=0
while IFS= read -r line; do
  case $line in
    '#list-count '*)
      want=${line#'#list-count '}
      have=$(grep -c . "$work/list.txt" || true)
      if [[ $have != "$want" ]]; then
        echo "$replay: the server holds $have message(s), expected $want" >&2
        status=1
      fi
      ;;
    '#list-contains '*)
      text=${line#'#list-contains '}
      if ! grep -qF -- "$text" "$work/list.txt"; then
        echo "$replay: no stored message contains: $text" >&2
        status=1
      fi
      ;;
  esac
done <"$replay"
if [[ $status != 0 ]]; then
  echo "stored messages:" >&2
  cat "$work/list.txt" >&2
fi
exit $status
