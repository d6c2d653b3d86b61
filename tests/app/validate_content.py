#!/usr/bin/python3
"""Validates every scene, template and timeline file of a content folder against the schema that
`qandan --content-schema` writes, with a general JSON Schema validator, so what an author's
editor checks is what the game reads.

    validate_content.py QANDAN CONTENT_DIR SCRATCH_DIR
"""
import json
import pathlib
import subprocess
import sys

import jsonschema

qandan, content, scratch = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
scratch.mkdir(parents=True, exist_ok=True)
schema_file = scratch / "content.schema.json"
subprocess.run([qandan, "--content", str(content), "--content-schema", str(schema_file)], check=True,
               stdout=subprocess.DEVNULL)
schema = json.loads(schema_file.read_text(encoding="utf-8"))
validator = jsonschema.Draft202012Validator(schema)
# Timeline files have a definition of their own.
timeline_validator = jsonschema.Draft202012Validator({"$ref": "#/$defs/timeline", "$defs": schema["$defs"]})

# The schema itself must refuse what the loader refuses, or it checks nothing.
for bad in ({"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]},
            {"objects": [{"name": "A", "components": [{"type": "Camera", "orthographicSize": "9"}]}]},
            {"objects": [{"name": "A", "colour": 1}]}):
    if validator.is_valid(bad):
        print(f"the schema takes a wrong file: {json.dumps(bad)}")
        sys.exit(1)

for bad in ({"markers": [{"time": 1, "target": "", "method": "NoSuch.Operation"}]},
            {"activation": [{"object": "A", "ranges": [{"start": -1}]}]}):
    if timeline_validator.is_valid(bad):
        print(f"the schema takes a wrong timeline: {json.dumps(bad)}")
        sys.exit(1)

files = sorted((content / "scenes").glob("*.json")) + sorted((content / "templates").rglob("*.json"))
timelines = sorted((content / "timelines").glob("*.json"))
files += timelines
failed = 0
for f in files:
    check = timeline_validator if f in timelines else validator
    errors = sorted(check.iter_errors(json.loads(f.read_text(encoding="utf-8"))), key=lambda e: list(e.path))
    for e in errors[:5]:
        pointer = "/" + "/".join(str(p) for p in e.path)
        print(f"{f}: {pointer}: {e.message[:300]}")
    failed += bool(errors)
print(f"{len(files) - failed} passed, {failed} failed")
sys.exit(1 if failed or not files else 0)
