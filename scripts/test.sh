#!/usr/bin/env bash
# One command: install what is missing, build, and run the whole test suite.
# Set AFTERSALES_TEST_PG=postgresql://user:password@host:port/dbname to run every test on
# PostgreSQL as well (each test creates and drops a database of its own on that server).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
