#!/usr/bin/env bash
# Remakes the pictures of the printed documents in docs/screens from the
# pages the core writes for a sample business. Needs a build (build/) and the
# front end's packages (web/node_modules).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
pages=$(mktemp -d)
trap 'rm -rf "$pages"' EXIT
"$BUILD_DIR/brisko_document_pages" "$pages"
# The page draws the QR the core asks for and hands the drawing back.
node scripts/document_screens.mjs --qr "$(cat "$pages/upi-payload.txt")" >"$pages/upi-qr.txt"
"$BUILD_DIR/brisko_document_pages" "$pages" "$pages/upi-qr.txt"
node scripts/document_screens.mjs "$pages" docs/screens "$BUILD_DIR/brisko_document_pages"
