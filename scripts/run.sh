#!/usr/bin/env bash
# Builds the client and the development back end (optimised, without tests, with clang like the
# tests) and runs the client against a back end of its own on free loopback ports; arguments go to
# kolvisa. The build takes absolute paths, so the client runs in the caller's directory and
# relative --script, --screenshot and --data-dir paths are the caller's.
#
#   KOLVISA_SERVICE_URL or KOLVISA_GAME_HOST set: no back end is started; the client goes there.
#   --devserver-only: only the back end runs, in the foreground, until interrupted.
#   KOLVISA_DEVSERVER_ARGS: options for the back end (kolvisa-devserver --help).
#   KOLVISA_REMOTE_CONFIG_FILE: a remote configuration the back end serves (config/remote-config.json
#   is one), read at each fetch, and the client fetches; unset, none is served.
#   KOLVISA_REMOTE_CONFIG_URL set: the client fetches there.
#   KOLVISA_CLIENT_WRAPPER: a command the client runs under, split at spaces ("heaptrack",
#   "/usr/bin/time -v").
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/install-deps.sh" >&2

devserver_only=0
client_args=()
for arg in "$@"; do
  if [ "$arg" = "--devserver-only" ]; then devserver_only=1; else client_args+=("$arg"); fi
done

cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DKOLVISA_TESTS=OFF -DKOLVISA_WERROR=ON >/dev/null
cmake --build "$repo/build/release" -j "$(nproc)" --target kolvisa kolvisa-devserver >&2
client="$repo/build/release/app/kolvisa"

# The preference command, and a client told where to go, need no back end.
if [ "$devserver_only" = 0 ] && { [ "${client_args[0]:-}" = "prefs" ] || [ -n "${KOLVISA_SERVICE_URL:-}" ] ||
  [ -n "${KOLVISA_GAME_HOST:-}" ]; }; then
  exec "$client" "$@"
fi

# One secret and one table password for both sides, new for every run unless the caller set them.
if [ -z "${KOLVISA_REST_SIGNING_KEY:-}" ]; then
  KOLVISA_REST_SIGNING_KEY="$(od -An -N32 -tx1 /dev/urandom | tr -d ' \n')"
fi
if [ -z "${KOLVISA_TABLE_PASSWORD:-}" ]; then
  KOLVISA_TABLE_PASSWORD="$(od -An -N2 -tu2 /dev/urandom | tr -d ' ' | awk '{ printf "%04d", $1 % 10000 }')"
fi
# The services' login digest key (24 letters and digits) and their one password, likewise.
if [ -z "${KOLVISA_SERVICES_LOGIN_SIGN_KEY:-}" ]; then
  KOLVISA_SERVICES_LOGIN_SIGN_KEY="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
fi
if [ -z "${KOLVISA_SERVICES_PASSWORD:-}" ]; then
  KOLVISA_SERVICES_PASSWORD="$(od -An -N18 -tx1 /dev/urandom | tr -d ' \n')"
fi
export KOLVISA_REST_SIGNING_KEY KOLVISA_TABLE_PASSWORD KOLVISA_SERVICES_LOGIN_SIGN_KEY KOLVISA_SERVICES_PASSWORD

log="${KOLVISA_DEVSERVER_LOG:-$repo/build/devserver.log}"
# The password-reset mails (their PINs) go beside the log, never into it.
mail="${KOLVISA_DEVSERVER_MAIL:-$(dirname "$log")/devserver-mail.txt}"
# The demonstration scripts play the client without remote settings until they answer the popups
# the file brings; a file is served only when asked for.
remote_config=()
if [ -n "${KOLVISA_REMOTE_CONFIG_FILE:-}" ]; then remote_config=(--remote-config "$KOLVISA_REMOTE_CONFIG_FILE"); fi
ports="$(mktemp)"
# shellcheck disable=SC2086
"$repo/build/release/devserver/kolvisa-devserver" --mail-file "$mail" "${remote_config[@]}" \
  ${KOLVISA_DEVSERVER_ARGS:-} >"$ports" 2>"$log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$ports"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for _ in $(seq 100); do
  grep -q 'service-url=' "$ports" && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "kolvisa-devserver did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
line="$(grep 'service-url=' "$ports" || true)"
if [ -z "$line" ]; then
  echo "kolvisa-devserver did not report its ports; its log is $log" >&2
  exit 1
fi
game_port="$(sed -n 's/.*game-port=\([0-9]*\).*/\1/p' <<<"$line")"
service_url="$(sed -n 's/.*service-url=\([^ ]*\).*/\1/p' <<<"$line")"
services_url="$(sed -n 's/.*services-url=\([^ ]*\).*/\1/p' <<<"$line")"
websocket_url="$(sed -n 's/.*websocket-url=\([^ ]*\).*/\1/p' <<<"$line")"
export KOLVISA_SERVICE_URL="$service_url" KOLVISA_GAME_HOST=127.0.0.1 KOLVISA_GAME_PORT="$game_port"
# One origin serves the auth login and the friends-status service.
export KOLVISA_SERVICES_AUTH_URL="$services_url" KOLVISA_FRIENDS_SERVICE_URL="$services_url"
export KOLVISA_WEB_SOCKET_URL="$websocket_url"
rest_origin="${service_url%%/v0.1*}"
if [ ${#remote_config[@]} -gt 0 ]; then
  export KOLVISA_REMOTE_CONFIG_URL="${KOLVISA_REMOTE_CONFIG_URL:-${rest_origin%/}/remote-config}"
fi
echo "development back end: REST $service_url, game socket 127.0.0.1:$game_port, services $services_url," \
  "services websocket $websocket_url, log $log" >&2

if [ "$devserver_only" = 1 ]; then
  # The secrets go to a file only this user can read, never to the terminal.
  env_file="$repo/build/devserver.env"
  rm -f "$env_file"
  trap 'rm -f "$env_file"; cleanup' EXIT
  (
    umask 077
    {
      printf 'export KOLVISA_SERVICE_URL=%q KOLVISA_GAME_HOST=127.0.0.1 KOLVISA_GAME_PORT=%q\n' "$service_url" \
        "$game_port"
      printf 'export KOLVISA_SERVICES_AUTH_URL=%q KOLVISA_FRIENDS_SERVICE_URL=%q KOLVISA_WEB_SOCKET_URL=%q\n' \
        "$services_url" "$services_url" "$websocket_url"
      if [ -n "${KOLVISA_REMOTE_CONFIG_URL:-}" ]; then
        printf 'export KOLVISA_REMOTE_CONFIG_URL=%q\n' "$KOLVISA_REMOTE_CONFIG_URL"
      fi
      printf 'export KOLVISA_REST_SIGNING_KEY=%q KOLVISA_TABLE_PASSWORD=%q\n' "$KOLVISA_REST_SIGNING_KEY" \
        "$KOLVISA_TABLE_PASSWORD"
      printf 'export KOLVISA_SERVICES_LOGIN_SIGN_KEY=%q KOLVISA_SERVICES_PASSWORD=%q\n' \
        "$KOLVISA_SERVICES_LOGIN_SIGN_KEY" "$KOLVISA_SERVICES_PASSWORD"
    } >"$env_file"
  )
  echo "to point a client at it: source $env_file; then run $client" >&2
  wait "$server"
  exit $?
fi

# Each run's back end is new and knows no earlier run's services token, while the client would
# keep using a stored one until it expires: the stored one is forgotten, so the client logs in.
data_dir=()
for ((i = 0; i < ${#client_args[@]}; i++)); do
  if [ "${client_args[$i]}" = "--data-dir" ] && [ $((i + 1)) -lt ${#client_args[@]} ]; then
    data_dir=(--data-dir "${client_args[$((i + 1))]}")
  fi
done
for key in ServiceToken ServiceTokenExpiry; do
  "$client" "${data_dir[@]}" prefs delete "$key" >/dev/null 2>&1 || true
done

wrapper=()
# shellcheck disable=SC2206
if [ -n "${KOLVISA_CLIENT_WRAPPER:-}" ]; then wrapper=(${KOLVISA_CLIENT_WRAPPER}); fi
status=0
"${wrapper[@]}" "$client" "${client_args[@]}" || status=$?
exit "$status"
