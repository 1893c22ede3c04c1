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
# Only the bundles that declare a specification or a schema: plug-ins installed beside them
# (whose own Turtle may not pass) are no schemas.
schema_files=()
for manifest in "$schemas"/*/manifest.ttl; do
    if grep -qE 'lv2:Specification|owl:Ontology' "$manifest"; then
        mapfile -t -O "${#schema_files[@]}" schema_files < <(find "$(dirname "$manifest")" -name '*.ttl' | sort)
    fi
done
if [ "${#schema_files[@]}" -eq 0 ]; then
    echo "validate-bundle: no LV2 schemas in $schemas (Debian package lv2-dev)" >&2
    exit 1
fi
sord_validate "${schema_files[@]}" "$bundle"/*.ttl
