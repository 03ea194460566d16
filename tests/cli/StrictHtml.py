# A strict reading of an HTML page with Python's own parser: every element
# but the void ones closed in order, no script, no event attribute, nothing
# fetched from elsewhere, ids unique and every "#" link or url(#...)
# reference landing on one.
# Prints "ok" and what the page holds (a line per section: its heading,
# its pictures and tables, its part headings), else each problem and exits 1.
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
        "source", "track", "wbr"}


class StrictParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.problems, self.ids, self.links = [], [], set(), []
        self.sections, self.text, self.capture = [], [], None
        self.doctype = False

    def where(self):
        return "line %d" % self.getpos()[0]

    def handle_decl(self, decl):
        self.doctype = self.doctype or decl.lower() == "doctype html"

    def handle_pi(self, data):
        self.problems.append("%s: processing instruction <?%s>" % (self.where(), data[:20]))

    def check_attributes(self, tag, attrs):
        for name, value in attrs:
            if name.startswith("on"):
                self.problems.append("%s: event attribute %s on <%s>" % (self.where(), name, tag))
            if name == "id":
                if value in self.ids:
                    self.problems.append("%s: id %s twice" % (self.where(), value))
                self.ids.add(value)
            if name in ("href", "src", "xlink:href", "action", "data", "poster"):
                if value is None or not value.startswith("#"):
                    self.problems.append("%s: <%s %s=%r> reaches outside the page"
                                         % (self.where(), tag, name, value))
                else:
                    self.links.append(value[1:])
            if value and "url(" in value:
                for reference in value.split("url(")[1:]:
                    target = reference.split(")")[0]
                    if target.startswith("#"):
                        self.links.append(target[1:])
                    else:
                        self.problems.append("%s: %s=%r fetches" % (self.where(), name, value))

    def handle_starttag(self, tag, attrs):
        self.check_attributes(tag, attrs)
        if tag in ("script", "iframe", "object", "embed", "link", "img", "base"):
            self.problems.append("%s: <%s> on a page that must stand alone" % (self.where(), tag))
        a = dict(attrs)
        if tag == "section":
            self.sections.append({"heading": "", "svg": 0, "table": 0, "parts": []})
        if self.sections and self.stack and "section" in self.stack + [tag]:
            if tag == "svg":
                self.sections[-1]["svg"] += 1
            if tag == "table":
                self.sections[-1]["table"] += 1
        if tag in ("h2", "h3") and self.sections and "section" in self.stack:
            self.capture = (tag, [])
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.check_attributes(tag, attrs)
        inside_svg = "svg" in self.stack
        if not inside_svg and tag not in VOID:
            self.problems.append("%s: <%s/> outside SVG does not close" % (self.where(), tag))

    def handle_endtag(self, tag):
        if tag in VOID:
            self.problems.append("%s: </%s> of a void element" % (self.where(), tag))
            return
        if not self.stack or self.stack[-1] != tag:
            self.problems.append("%s: </%s> closes %s" % (self.where(), tag,
                                 "<%s>" % self.stack[-1] if self.stack else "nothing"))
            if tag in self.stack:
                while self.stack.pop() != tag:
                    pass
            return
        self.stack.pop()
        if self.capture and self.capture[0] == tag:
            text = "".join(self.capture[1]).strip()
            if tag == "h2":
                self.sections[-1]["heading"] = text
            else:
                self.sections[-1]["parts"].append(text)
            self.capture = None

    def handle_data(self, data):
        if self.stack and self.stack[-1] in ("style",):
            return
        self.text.append(data)
        if self.capture:
            self.capture[1].append(data)


def main():
    with open(sys.argv[1], encoding="utf-8", errors="strict") as f:
        page = f.read()
    p = StrictParser()
    p.feed(page)
    p.close()
    if not p.doctype:
        p.problems.append("no <!DOCTYPE html>")
    if p.stack:
        p.problems.append("left open at the end: %s" % " ".join("<%s>" % t for t in p.stack))
    for link in p.links:
        if link not in p.ids:
            p.problems.append("#%s has no target" % link)
    if p.problems:
        print("\n".join(p.problems))
        sys.exit(1)
    print("ok")
    for s in p.sections:
        print("section\t%s\t%d\t%d\t%s" % (s["heading"], s["svg"], s["table"], "|".join(s["parts"])))
    # The text as a reader sees it, for what the page must say.
    print("text\t" + " ".join("".join(p.text).split()))


main()
