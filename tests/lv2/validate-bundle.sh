#!/usr/bin/env bash
# Validates an LV2 bundle's Turtle files against the LV2 schemas with sord_validate.
# Usage: validate-bundle.sh SCHEMA_FOLDER BUNDLE
set -euo pipefail
schemas="$1"
bundle="$2"
if ! command -v sord_validate >/dev/null 2>&1; then
    echo "validate-bundle: sord_validate is not installed (Debian package sordi)" >&2
    exit 1
fi
mapfile -t schema_files < <(find "$schemas" -name '*.ttl' | sort)
sord_validate "${schema_files[@]}" "$bundle"/*.ttl
