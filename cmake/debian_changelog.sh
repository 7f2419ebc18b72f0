#!/bin/sh
# The Debian changelog of the package, made from CHANGELOG.md: one entry for
# each "## VERSION - YYYY-MM-DD" heading, its opening paragraph and its "- "
# items as "*" items and its "### Group" headings as [ Group ] lines, wrapped
# to 78 columns, without Markdown's backticks.
# Usage: debian_changelog.sh CHANGELOG.md PACKAGE REVISION MAINTAINER
set -eu
changelog=$1 package=$2 revision=$3 maintainer=$4
awk -v package="$package" -v revision="$revision" -v maintainer="$maintainer" '
function flush_item(    words, n, i, line, lead) {
    if (item == "")
        return
    n = split(item, words, " ")
    line = "  *"
    for (i = 1; i <= n; i++) {
        if (length(line) + 1 + length(words[i]) > 78) {
            print line
            line = "   "
        }
        line = line " " words[i]
    }
    print line
    item = ""
}
function end_entry() {
    flush_item()
    if (version == "")
        return
    cmd = "date -u -R -d " date
    cmd | getline stamp
    close(cmd)
    print ""
    print " -- " maintainer "  " stamp
    version = ""
}
/^## / {
    end_entry()
    if (entries++)
        print ""
    version = $2; date = $4
    print package " (" version "-" revision ") unstable; urgency=medium"
    print ""
    next
}
version == "" { next }
{ gsub(/`/, "") }
/^### / { flush_item(); sub(/^### /, ""); print ""; print "  [ " $0 " ]"; next }
/^- / { flush_item(); sub(/^- /, ""); item = $0; next }
/^$/ { flush_item(); next }
{ sub(/^ +/, ""); item = item == "" ? $0 : item " " $0 }
END { end_entry() }
' "$changelog"
