#!/usr/bin/env bash
# The skin schema and the skin reference against the toolkit:
#   skin_schema_test.sh <source folder>
# - the demo skin with its string files, the starter skin and the sample skins validate against
#   docs/editor/skin.xsd;
# - skins with the usual mistakes (a misspelt attribute, a blank in a rectangle, a colour
#   without alpha, a control nested in a button) do not;
# - for every control class and the window, the attribute names in the schema's groups
#   "<Class>.attributes" (and "Container.scrollbars") are exactly the names the class's
#   SetAttribute reads, both ways;
# - every attribute and element of the schema is described in docs/skin.md.
set -euo pipefail
ROOT="$1"
XSD="$ROOT/docs/editor/skin.xsd"
DOC="$ROOT/docs/skin.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

echo "== shipped skins validate"
for file in "$ROOT"/Res/Skin/Layout/Layout.xml "$ROOT"/Res/Skin/font.xml \
            "$ROOT"/templates/starter/Skin/Layout/Layout.xml "$ROOT"/templates/starter/Skin/font.xml \
            "$ROOT"/tools/skinview/*/Layout/Layout.xml "$ROOT"/Res/Skin/lang/*.xml; do
  xmllint --noout --schema "$XSD" "$file" 2>"$work/log" || { cat "$work/log" >&2; fail "$file"; }
done

echo "== mistakes are flagged"
bad() {  # bad <description> <Window content>
  printf '<Window size="600,460">%s</Window>\n' "$2" >"$work/bad.xml"
  if xmllint --noout --schema "$XSD" "$work/bad.xml" 2>/dev/null; then fail "not flagged: $1"; fi
}
bad "a misspelt attribute" '<Control bkimgae="Image/a.png" />'
bad "an attribute of another class" '<Label selected="true" />'
bad "a blank after a comma in a rectangle" '<Control padding="0, 231,0,0" />'
bad "a colour without its alpha byte" '<Label textcolor="#FF0000" />'
bad "a boolean in upper case" '<Control visible="True" />'
bad "a control nested in a button" '<Button><Label /></Button>'
bad "a resource element below the root" '<Container><Font id="1" /></Container>'
bad "an unknown element" '<Combo />'
printf '<Strings><String name="a" text="x" /><String name="a" text="y" /></Strings>\n' >"$work/bad.xml"
if xmllint --noout --schema "$XSD" "$work/bad.xml" 2>/dev/null; then fail "not flagged: a key twice"; fi

echo "== schema groups match the attributes the toolkit reads"
schema_names() {  # schema_names <group>...
  local group
  for group in "$@"; do
    xmllint --xpath "//*[local-name()='attributeGroup'][@name='$group']/*[local-name()='attribute']/@name" \
      "$XSD" 2>/dev/null | grep -o '"[^"]*"' | tr -d '"' || true
  done | sort -u
}
code_names() {  # code_names <source file> <awk start pattern>
  awk "$2,/^}/" "$1" | grep -o 'name == L"[A-Za-z0-9]*"' | sed 's/.*L"\(.*\)"/\1/' | sort -u
}
compare() {  # compare <class> <source file> <awk start pattern> <groups>...
  local class="$1" file="$2" start="$3"; shift 3
  code_names "$file" "$start" >"$work/code"
  schema_names "$@" >"$work/schema"
  [ -s "$work/code" ] || fail "$class: no attribute names found in $file"
  local extra missing
  missing="$(comm -23 "$work/code" "$work/schema" | tr '\n' ' ')"
  extra="$(comm -13 "$work/code" "$work/schema" | tr '\n' ' ')"
  [ -z "$missing" ] || fail "$class: read by the toolkit but not in the schema: $missing"
  [ -z "$extra" ] || fail "$class: in the schema but not read by the toolkit: $extra"
}
ui="$ROOT/ui"
compare Window "$ui/window/uidialogbuilder.cpp" '/^void ApplyWindowAttribute/' Window.attributes
compare Control "$ui/manager/uicontrolattributes.cpp" '/::SetAttribute\(const/' Control.attributes
compare Container "$ui/control/uicontainer.cpp" '/::SetAttribute\(const/' \
  Container.attributes Container.scrollbars
for class in HorizontalLayout VerticalLayout TabLayout Label Button Option Progress RichEdit; do
  file="$ui/control/ui$(echo "$class" | tr '[:upper:]' '[:lower:]').cpp"
  compare "$class" "$file" '/::SetAttribute\(const/' "$class.attributes"
done

echo "== docs/skin.md describes every element and attribute of the schema"
xmllint --xpath "//*[local-name()='attribute']/@name | //*[local-name()='element']/@name" "$XSD" |
  grep -o '"[^"]*"' | tr -d '"' | sort -u >"$work/all"
while read -r name; do
  grep -q "\`$name\`" "$DOC" || fail "docs/skin.md does not describe \`$name\`"
done <"$work/all"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "skin schema: all checks passed"
