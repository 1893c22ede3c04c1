#!/usr/bin/env bash
# Validates an LV2 bundle's Turtle files with sord_validate against the LV2 standard's own
# bundles in SCHEMA_FOLDER (those Debian's lv2-dev installs), and nothing else: the plug-ins
# installed beside them are not schemas, and their own Turtle errors are no concern of ours.
# Usage: validate-bundle.sh SCHEMA_FOLDER BUNDLE
set -euo pipefail
schemas="$1"
bundle="$2"
if ! command -v sord_validate >/dev/null 2>&1; then
    echo "validate-bundle: sord_validate is not installed (Debian package sordi)" >&2
    exit 1
fi
# The bundles of the LV2 standard 1.18 (schemas.lv2 holds RDF, RDFS, OWL, XSD, DOAP,
# FOAF and Dublin Core).
schema_bundles=(atom buf-size core data-access dynmanifest event instance-access log midi morph
    options parameters patch port-groups port-props presets resize-port schemas state time ui
    units uri-map urid worker)
schema_files=()
for name in "${schema_bundles[@]}"; do
    folder="$schemas/$name.lv2"
    if [ ! -f "$folder/manifest.ttl" ]; then
        echo "validate-bundle: $folder is missing (Debian package lv2-dev)" >&2
        exit 1
    fi
    mapfile -t -O "${#schema_files[@]}" schema_files < <(find "$folder" -name '*.ttl' | sort)
done
shopt -s nullglob
bundle_files=("$bundle"/*.ttl)
if [ "${#bundle_files[@]}" -eq 0 ]; then
    echo "validate-bundle: $bundle holds no Turtle files" >&2
    exit 1
fi
sord_validate "${schema_files[@]}" "${bundle_files[@]}"
