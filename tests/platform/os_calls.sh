#!/usr/bin/env bash
# Only engine/platform/ and engine/backend/ reach the operating system or open a file by its
# path; the rest of the engine and the game ask the platform. And nothing outside
# engine/platform/ and the helper tools opens a picture, font or sound by path: the decoders get
# the bytes or the stream the platform gives.
set -u
root=${1:?usage: os_calls.sh SOURCE_DIR}
cd "$root" || exit 2
status=0

os_calls='\bfopen\(|(^|[^A-Za-z0-9_])::(open|rename)\(|\bopen\([^)]*O_(RDONLY|WRONLY|RDWR)|std::rename\(|\bfsync\(|std::[io]?fstream|\bgetenv\(|\buname\(|\bgetifaddrs\(|#include <(fcntl\.h|unistd\.h|ifaddrs\.h|fstream|sys/[a-z]+\.h)>'
found=$(grep -rnE "$os_calls" engine game --include='*.cpp' --include='*.hpp' | grep -vE '^engine/(platform|backend)/')
if [ -n "$found" ]; then
  echo "system calls outside engine/platform/ and engine/backend/:"
  echo "$found"
  status=1
fi

by_path='\bIMG_Load\(|\bTTF_OpenFont\(|\bMix_Load(WAV|MUS)\('
found=$(grep -rnE "$by_path" engine game app --include='*.cpp' --include='*.hpp' | grep -vE '^engine/platform/')
if [ -n "$found" ]; then
  echo "pictures, fonts or sounds opened by path outside engine/platform/:"
  echo "$found"
  status=1
fi

[ $status -eq 0 ] && echo "no system calls outside the platform and the backends"
exit $status
