#pragma once
// A measurement report as one self-contained HTML page: a title, the
// user's notes, a table of contents, then a section per result file, each
// made of parts (the record, the response, ...) that hold tables, pictures
// (inline SVG) and remarks. Every text is escaped here (HtmlText): file
// names, INFO strings and notes arrive as they came. No script, no link to
// anything outside the page; a print stylesheet that fits A4 and Letter,
// each section on a new page. Pure text; any thread.
#include <string>
#include <variant>
#include <vector>

struct TReportTable {
  std::vector<std::string> Header;            // column headings; empty: none
  std::vector<std::vector<std::string>> Rows; // a row's first cell is its heading
};

// A picture as the SVG writer made it (plot/PlotPicture.h: PlotPictureSvg).
struct TReportFigure {
  std::string Svg;
  std::string Caption;
};

enum class TRemarkKind : uint8_t { rkNote, rkWarning };
struct TReportRemark {
  TRemarkKind Kind = TRemarkKind::rkNote;
  std::string Text;
};

using TReportBlock = std::variant<TReportTable, TReportFigure, TReportRemark>;

struct TReportPart {
  std::string Heading; // "Response"
  std::vector<TReportBlock> Blocks;
};

struct TReportSection {
  std::string File; // the result file's name, as given
  std::vector<TReportPart> Parts;
};

struct TReport {
  std::string Title;
  std::string Notes;     // the user's own words; blank lines part paragraphs
  std::string Generator; // "Zezavo 0.1.0"
  std::string Date;      // when the report was made
  std::vector<TReportSection> Sections;
};

std::string ReportHtml(const TReport& Report);

// Svg as a part of an HTML page: without its XML declaration, its ids and
// the references to them prefixed by Prefix (each picture's clip path has
// the same name), its width the page's and its height from its view box.
std::string InlineSvg(const std::string& Svg, const std::string& Prefix);
