#!/usr/bin/env bash
# two_devices_test.sh ARCADEHUB HUBCLOUD WORK_DIR [STORE]
# Two app processes, as two devices with their own data folders, share one competition server:
# a sign-up on the first, a played game's best in the ranking (a bot sends none), a sign-in on the
# second with a wrong and
# then the right password, and the second device's ranking showing the first one's score.
# STORE is "sqlite" (a folder under WORK_DIR, the default) or "postgresql": a schema of its own in
# the database that ARCADEHUB_TEST_POSTGRES names (scripts/with-postgres sets it; without it the
# test is skipped with exit code 77).
set -euo pipefail
arcadehub=$1 hubcloud=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
store=$work/cloud
if [ "${4:-sqlite}" = postgresql ]; then
  if [ -z "${ARCADEHUB_TEST_POSTGRES:-}" ]; then
    echo "no test database: run through scripts/with-postgres"
    exit 77
  fi
  schema=two_devices_$$
  psql -q "$ARCADEHUB_TEST_POSTGRES" -c "CREATE SCHEMA $schema"
  store="$ARCADEHUB_TEST_POSTGRES?options=-csearch_path%3D$schema"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs a command; checks its exit code and that its output matches every given pattern.
expect() {
  local code=$1; shift
  local patterns=()
  while [ "$1" != "--" ]; do patterns+=("$1"); shift; done
  shift
  local out status=0
  out=$("$@" 2>&1) || status=$?
  [ "$status" -eq "$code" ] || fail "$* exited $status, expected $code:"$'\n'"$out"
  for pattern in "${patterns[@]}"; do
    grep -q -- "$pattern" <<<"$out" || fail "$* printed no '$pattern':"$'\n'"$out"
  done
}

"$hubcloud" serve --store "$store" --port 0 --port-file "$work/port" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the server did not start: $(cat "$work/server.log")"
url="http://127.0.0.1:$(cat "$work/port")"

app() { "$arcadehub" --headless --cloud-url "$url" "$@"; }

cat >"$work/signup.script" <<'SCRIPT'
seconds 2
press KaydolButton
frames 5
expect-scene Login 3
type UsernameRegisterField Çağrı
type EmailRegisterField cagri@example.com
type PasswordRegisterField gizli123
press RegisterButton
seconds 4
scene
SCRIPT
expect 0 "Kullanıcı oluşturuldu Çağrı" "MainMenu" -- app --data-dir "$work/first" --script "$work/signup.script"

# A bot plays for nobody: on the signed-up device it says so and sends nothing.
expect 0 '"game":"lanedash"' "throwaway" -- app --data-dir "$work/first" --bot lanedash --seconds 600 --seed 2
if "$hubcloud" --store "$store" top lanedash 2>&1 | grep -q Çağrı; then fail "the bot's score reached the ranking"; fi

# The player plays a game of Lanedash with an extra life, turning all the way, until it ends; its
# best is sent to the server.
cat >"$work/play.script" <<'SCRIPT'
seconds 2
press PlayButton
frames 3
expect-scene Main
press ExtraLifeButton
frames 3
press StartButton
key down A
wait-until-label GameoverScoreCaption SKOR 600
seconds 2
SCRIPT
expect 0 "Skor gönderildi Çağrı" -- app --data-dir "$work/first" --script "$work/play.script" --seed 3

cat >"$work/wrong.script" <<'SCRIPT'
seconds 2
press KaydolButton
frames 5
press ToLoginAreaButton
type EmailLoginField cagri@example.com
type PasswordLoginField yanlis99
press LoginButton
seconds 2
label StatusLoginText
SCRIPT
expect 0 "Yanlış Şifre" -- app --data-dir "$work/second" --script "$work/wrong.script"

sed 's/yanlis99/gizli123/; s/^label StatusLoginText$/scene/' "$work/wrong.script" >"$work/signin.script"
expect 0 "User signed in successfully: Çağrı" "MainMenu" -- app --data-dir "$work/second" --script "$work/signin.script"

# The second device reads the ranking: the first device's best is in it.
cat >"$work/ranking.script" <<'SCRIPT'
seconds 2
press RankingButton
seconds 1
SCRIPT
expect 0 "nickname Çağrı" -- app --data-dir "$work/second" --script "$work/ranking.script"
# The operator's tool reads the same store.
expect 0 "1. Çağrı" -- "$hubcloud" --store "$store" top lanedash
expect 0 "passed the full check" -- "$hubcloud" --store "$store" check
echo "two devices share one ranking through $url"
