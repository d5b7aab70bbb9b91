#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the reference documentation from the toolkit's installed headers with
# doxygen (Debian package doxygen) into out/docs/html, with docs/mainpage.md as
# its start page. Fails when doxygen warns about a public header, or when more
# than 5 % of the public entries have no comment
# (`python3 scripts/doc-coverage.py --list [module]` names them).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v doxygen > /dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends doxygen
fi
rm -rf out/docs/html out/docs/xml
mkdir -p out/docs
warnings=out/docs/warnings.log
# One doxygen run gives the pages and the XML the coverage count reads.
( python3 scripts/doc-coverage.py --doxyfile
  echo "GENERATE_XML = YES"
  echo "XML_OUTPUT = xml"
  echo "XML_PROGRAMLISTING = NO" ) | doxygen - > out/docs/doxygen.log
if [ -s "$warnings" ]; then
  cat "$warnings" >&2
  echo "docs: doxygen warned ($(wc -l < "$warnings") lines), see above" >&2
  exit 1
fi
echo "docs: out/docs/html/index.html"
python3 scripts/doc-coverage.py --xml out/docs/xml --max-share 5
