#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it on
# the demo installation (made by the fixture generator under build/demo).
#
#   ./run.sh [--scene NAME] [program arguments...]
#
# --scene NAME plays one of the demo installation's scenes (README.md,
# "Scenarios and demo scenes"): the automation mode with the script
# build/demo/scenes/NAME/cucumber.lua, in a Documents folder of the demo's
# own (build/demo/documents), so that a scene's options never reach yours.
# Without --scene the program opens on its start screen, as a player sees
# it, in the same Documents folder of the demo's own (the demo's saved game
# is there to load); "--scene newgame" starts a new game in the demo's start
# area at once.
# VORTAN_PROGRAM names a program already built to start instead of building
# one; VORTAN_DEMO a folder for the demo installation other than build/demo.
# The demo's movies are made with the WebM writer that is built beside the
# program (VORTAN_MOVIE_TOOL names one beside a VORTAN_PROGRAM; without it
# the demo has no movie).
set -euo pipefail
cd "$(dirname "$0")"

scene=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scene)
      if [ $# -lt 2 ]; then
        echo "run.sh: --scene needs the name of a scene" >&2
        exit 2
      fi
      scene="$2"
      shift 2
      ;;
    --scene=*)
      scene="${1#--scene=}"
      shift
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done

if [ -n "${VORTAN_PROGRAM:-}" ]; then
  program="$VORTAN_PROGRAM"
else
  ./scripts/deps.sh
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAN_TESTS=OFF -DVORTAN_BENCH=OFF >/dev/null
  cmake --build build/release -j "$(nproc)" --target vortan webm_writer
  program="$PWD/build/release/src/program/vortan"
  VORTAN_MOVIE_TOOL="$PWD/build/release/tests/fixtures/tools/webm_writer/webm_writer"
fi
demo="${VORTAN_DEMO:-$PWD/build/demo}"
movieArgs=()
if [ -n "${VORTAN_MOVIE_TOOL:-}" ]; then movieArgs=(--movie-tool "$VORTAN_MOVIE_TOOL"); fi
python3 tests/fixtures/gen.py demo "$demo" ${movieArgs[@]+"${movieArgs[@]}"}
export XDG_DOCUMENTS_DIR="$demo/documents"

if [ -n "$scene" ]; then
  # A scene name names a folder of the installation, nothing else.
  if [[ ! "$scene" =~ ^[A-Za-z0-9_-]+$ ]] || [ ! -f "$demo/scenes/$scene/cucumber.lua" ]; then
    echo "run.sh: no scene \"$scene\"; the scenes are: $(ls "$demo/scenes" | tr '\n' ' ')" >&2
    exit 2
  fi
  # A scene's "args" file holds command-line words of its own ("+host ...").
  sceneArgs=()
  if [ -f "$demo/scenes/$scene/args" ]; then read -r -a sceneArgs < "$demo/scenes/$scene/args"; fi
  export CUCUMBER_TEST_ROOT="$demo/scenes/$scene"
  # A scene with a "prosody.cfg.lua" plays against a chat service of its
  # own: prosody from that configuration (its data beside it, the client
  # port 5222 on 127.0.0.1), in the foreground of a job that ends with the
  # programs.
  if [ -f "$demo/scenes/$scene/prosody.cfg.lua" ]; then
    if ! command -v prosody >/dev/null 2>&1; then
      echo "run.sh: the scene \"$scene\" needs prosody (scripts/deps.sh installs it)" >&2
      exit 2
    fi
    prosody --config "$demo/scenes/$scene/prosody.cfg.lua" -F >"$demo/scenes/$scene/prosody.log" 2>&1 &
    chat=$!
    trap 'kill "$chat" 2>/dev/null || true' EXIT
    sleep 1
  fi
  args=(--set "Program Options" Cucumber 1 ${sceneArgs[@]+"${sceneArgs[@]}"} ${args[@]+"${args[@]}"})
  # A scene with a "peer" folder is played by two programs: the second one
  # plays the peer's scene with a Documents folder of its own, and ends
  # with the first.
  if [ -f "$demo/scenes/$scene/peer/cucumber.lua" ]; then
    peerArgs=()
    if [ -f "$demo/scenes/$scene/peer/args" ]; then read -r -a peerArgs < "$demo/scenes/$scene/peer/args"; fi
    mkdir -p "$demo/documents-peer"
    (cd "$demo" && sleep 2 && CUCUMBER_TEST_ROOT="$demo/scenes/$scene/peer" XDG_DOCUMENTS_DIR="$demo/documents-peer" \
      exec "$program" --set "Program Options" Cucumber 1 ${peerArgs[@]+"${peerArgs[@]}"}) &
    peer=$!
    trap 'kill "$peer" ${chat:+"$chat"} 2>/dev/null || true' EXIT
    cd "$demo"
    "$program" ${args[@]+"${args[@]}"}
    exit $?
  fi
fi

cd "$demo"
if [ -n "${chat:-}" ]; then
  "$program" ${args[@]+"${args[@]}"}
  exit $?
fi
exec "$program" ${args[@]+"${args[@]}"}
