#!/usr/bin/env bash
# Builds the Debian package of the program into build-package/ (without the test suite):
#   sudo apt install ./build-package/aftersales_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DAFTERSALES_TESTS=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB)
ls -1 build-package/*.deb
