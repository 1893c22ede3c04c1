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
# Only the schema bundles themselves (their manifests declare a specification or an ontology):
# plug-ins that hosts and other packages install beside them are not ours to validate.
mapfile -t schema_bundles < <(grep -l -E 'lv2:Specification|owl:Ontology' "$schemas"/*/manifest.ttl |
    xargs -n1 dirname | sort)
if [ "${#schema_bundles[@]}" -eq 0 ]; then
    echo "validate-bundle: no LV2 schema bundles in $schemas (Debian package lv2-dev)" >&2
    exit 1
fi
mapfile -t schema_files < <(find "${schema_bundles[@]}" -name '*.ttl' | sort)
sord_validate "${schema_files[@]}" "$bundle"/*.ttl
