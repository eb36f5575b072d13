#!/usr/bin/env bash
# The project's one version reaches every place that names it: the README's package name,
# the changelog's newest entry and the built manual pages' headers, English and French.
# Usage: check_version.sh VERSION SOURCE BUILD
set -euo pipefail
version=${1:?usage: check_version.sh VERSION SOURCE BUILD}
source=${2:?usage: check_version.sh VERSION SOURCE BUILD}
build=${3:?usage: check_version.sh VERSION SOURCE BUILD}
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

readme=$(grep -o 'flowe_[^_]*_' "$source/README.md" | sort -u)
[ "$readme" = "flowe_${version}_" ] || fail "README names the package as '$readme', not flowe_${version}_"
newest=$(sed -n '1s/^flowe (\([^)]*\)).*/\1/p' "$source/dist/changelog")
[ "$newest" = "$version" ] || fail "the changelog's newest entry is '$newest', not $version"
for page in "$build/flowe.1" "$build/fr/flowe.1"; do
    grep -q "^\.TH FLOWE 1 [^ ]* \"Fernlowe $version\" " "$page" ||
        fail "the manual page's header: $(grep '^\.TH' "$page")"
done
exit $status
