#!/usr/bin/env python3
"""validate_winget.py <schema folder> <manifest.yaml>...

Validates each manifest against the package manager's JSON schema of its ManifestType
(ManifestVersion 1.10.0) and prints every violation; the exit code is 1 when there is one."""
import json
import os
import sys

import jsonschema
import yaml


def main():
    schemas, manifests = sys.argv[1], sys.argv[2:]
    failed = False
    for path in manifests:
        with open(path, encoding="utf-8") as file:
            document = yaml.safe_load(file)
        kind = document.get("ManifestType")
        schema_path = os.path.join(schemas, "manifest.%s.1.10.0.json" % kind)
        with open(schema_path, encoding="utf-8") as file:
            schema = json.load(file)
        for error in jsonschema.Draft7Validator(schema).iter_errors(document):
            print("%s: %s: %s" % (path, "/".join(map(str, error.path)), error.message))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
