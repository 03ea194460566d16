#include "cli/ReportPage.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "signal/EscapedText.h"

namespace {
// Screen and print alike; the pages take the printer's paper (A4 or
// Letter): the content is sized for the narrower and shorter of the two.
constexpr const char* kStyle = R"(
@page { margin: 14mm 12mm; }
body { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 10pt; line-height: 1.35;
  color: #1a1a1a; background: #fff; max-width: 186mm; margin: 0 auto; padding: 12px 16px; }
h1 { font-size: 19pt; margin: 0 0 4px; overflow-wrap: anywhere; }
h2 { font-size: 14pt; margin: 0 0 8px; padding-bottom: 3px; border-bottom: 2px solid #6093d0;
  overflow-wrap: anywhere; }
h3 { font-size: 11.5pt; margin: 14px 0 6px; }
.made { color: #555; margin: 0 0 10px; }
.notes { border-left: 4px solid #6093d0; padding: 2px 10px; margin: 10px 0; }
.notes p { white-space: pre-wrap; margin: 4px 0; overflow-wrap: anywhere; }
nav ol { padding-left: 22px; margin: 4px 0; }
nav a { color: #1d4f8f; text-decoration: none; overflow-wrap: anywhere; }
section.measurement { margin-top: 30px; }
table { border-collapse: collapse; margin: 6px 0 10px; font-size: 8.5pt; }
th, td { border: 1px solid #b8c8dc; padding: 2px 5px; text-align: left; vertical-align: top; }
thead th { background: #e6edf6; }
tbody th { background: #f4f7fb; font-weight: normal; }
td { overflow-wrap: anywhere; }
table.record { width: 100%; table-layout: fixed; }
table.record th { width: 28%; }
figure { margin: 6px 0 12px; }
figure svg { display: block; width: 100%; height: auto; }
figcaption { font-size: 8.5pt; color: #444; margin-top: 2px; }
p.remark { margin: 4px 0; }
p.warning { border-left: 4px solid #d08a20; background: #fff6e6; padding: 3px 8px; }
p.note { color: #444; }
@media print {
  body { max-width: none; padding: 0; }
  section.measurement + section.measurement { break-before: page; margin-top: 0; }
  h2, h3 { break-after: avoid; }
  table, figure, p.remark { break-inside: avoid; }
  figure svg { max-height: 120mm; }
}
)";

std::string Html(const std::string& Text) {
  return HtmlText(Text);
}

std::string SectionId(std::size_t Section) {
  return "s" + std::to_string(Section + 1);
}
std::string PartId(std::size_t Section, std::size_t Part) {
  return SectionId(Section) + "-" + std::to_string(Part + 1);
}

// Paragraphs at blank lines; the lines within one kept.
void WriteNotes(std::ostringstream& Out, const std::string& Notes) {
  std::vector<std::string> paragraphs{""};
  std::istringstream in(Notes);
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
      continue;
    }
    paragraphs.back() += (paragraphs.back().empty() ? "" : "\n") + line;
  }
  if (paragraphs.back().empty()) paragraphs.pop_back();
  if (paragraphs.empty()) return;
  Out << "<div class=\"notes\">\n";
  for (const std::string& paragraph : paragraphs)
    Out << "<p>" << Html(paragraph) << "</p>\n";
  Out << "</div>\n";
}

void WriteTable(std::ostringstream& Out, const TReportTable& Table, bool Record) {
  Out << "<table" << (Record ? " class=\"record\"" : "") << ">\n";
  if (!Table.Header.empty()) {
    Out << "<thead><tr>";
    for (const std::string& heading : Table.Header)
      Out << "<th scope=\"col\">" << Html(heading) << "</th>";
    Out << "</tr></thead>\n";
  }
  Out << "<tbody>\n";
  for (const std::vector<std::string>& row : Table.Rows) {
    Out << "<tr>";
    for (std::size_t i = 0; i < row.size(); ++i)
      Out << (i == 0 ? "<th scope=\"row\">" : "<td>") << Html(row[i])
          << (i == 0 ? "</th>" : "</td>");
    Out << "</tr>\n";
  }
  Out << "</tbody>\n</table>\n";
}

void WriteBlock(std::ostringstream& Out, const TReportBlock& Block, const std::string& Id,
                bool FirstPart) {
  if (const auto* table = std::get_if<TReportTable>(&Block)) {
    // The record's two columns of names and values; the figures' grids.
    WriteTable(Out, *table, FirstPart && table->Header.empty());
  } else if (const auto* figure = std::get_if<TReportFigure>(&Block)) {
    Out << "<figure>\n" << InlineSvg(figure->Svg, Id);
    if (!figure->Caption.empty())
      Out << "<figcaption>" << Html(figure->Caption) << "</figcaption>\n";
    Out << "</figure>\n";
  } else if (const auto* remark = std::get_if<TReportRemark>(&Block)) {
    Out << "<p class=\"remark " << (remark->Kind == TRemarkKind::rkWarning ? "warning" : "note")
        << "\">" << Html(remark->Text) << "</p>\n";
  }
}
} // namespace

std::string InlineSvg(const std::string& Svg, const std::string& Prefix) {
  std::string svg = Svg;
  if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find("?>") + 2);
  svg.erase(0, svg.find_first_not_of("\r\n"));
  // The root's size in millimetres goes: the page gives the width.
  const std::size_t root = svg.find('>');
  for (const char* attribute : {" width=\"", " height=\""}) {
    const std::size_t at = svg.find(attribute);
    if (at < root) svg.erase(at, svg.find('"', at + std::strlen(attribute)) + 1 - at);
  }
  if (svg.rfind("<svg", 0) == 0) svg.insert(4, " role=\"img\"");
  // The writer escapes every quote of its texts, so these are attributes.
  std::string out;
  out.reserve(svg.size() + 64);
  for (std::size_t at = 0; at < svg.size();) {
    const std::size_t id = svg.find(" id=\"", at), url = svg.find("url(#", at);
    const std::size_t next = std::min(id, url);
    if (next == std::string::npos) {
      out.append(svg, at, std::string::npos);
      break;
    }
    const std::size_t name = next + 5; // both markers are five characters
    out.append(svg, at, name - at);
    out += Prefix + "-";
    at = name;
  }
  return out;
}

std::string ReportHtml(const TReport& Report) {
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<meta name=\"generator\" content=\"" << Html(Report.Generator) << "\">\n"
      << "<title>" << Html(Report.Title) << "</title>\n<style>" << kStyle << "</style>\n"
      << "</head>\n<body>\n<header>\n<h1>" << Html(Report.Title) << "</h1>\n"
      << "<p class=\"made\">" << Report.Sections.size()
      << (Report.Sections.size() == 1 ? " measurement" : " measurements") << ", reported by "
      << Html(Report.Generator) << " on " << Html(Report.Date) << "</p>\n";
  WriteNotes(out, Report.Notes);
  out << "</header>\n<nav>\n<h2>Contents</h2>\n<ol>\n";
  for (std::size_t s = 0; s < Report.Sections.size(); ++s) {
    const TReportSection& section = Report.Sections[s];
    out << "<li><a href=\"#" << SectionId(s) << "\">" << Html(section.File) << "</a>\n<ol>\n";
    for (std::size_t p = 0; p < section.Parts.size(); ++p)
      out << "<li><a href=\"#" << PartId(s, p) << "\">" << Html(section.Parts[p].Heading)
          << "</a></li>\n";
    out << "</ol>\n</li>\n";
  }
  out << "</ol>\n</nav>\n";
  for (std::size_t s = 0; s < Report.Sections.size(); ++s) {
    const TReportSection& section = Report.Sections[s];
    out << "<section class=\"measurement\" id=\"" << SectionId(s) << "\">\n<h2>" << s + 1 << ". "
        << Html(section.File) << "</h2>\n";
    for (std::size_t p = 0; p < section.Parts.size(); ++p) {
      const TReportPart& part = section.Parts[p];
      out << "<h3 id=\"" << PartId(s, p) << "\">" << Html(part.Heading) << "</h3>\n";
      for (std::size_t b = 0; b < part.Blocks.size(); ++b)
        WriteBlock(out, part.Blocks[b], PartId(s, p) + "-" + std::to_string(b + 1), p == 0);
    }
    out << "</section>\n";
  }
  out << "</body>\n</html>\n";
  return out.str();
}
