/*
 * Turns a command's result into one line of JSON on stdout. CompletedDocument adds the outcome
 * fields first and strips trailing blanks last, from string values at any depth. It works on its
 * own copy, so the caller's document stays as it was.
 */
#include "cli/cli_document.h"

#include <iostream>

namespace vornix::cli {
namespace {

using nlohmann::json;

// Hex texts and table cells are built with a blank after each item.
void TrimTrailingBlanks(json& value) {
  if (value.is_string()) {
    std::string& text = value.get_ref<std::string&>();
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
  } else if (value.is_structured()) {
    for (json& item : value) TrimTrailingBlanks(item);
  }
}

}  // namespace

json CompletedDocument(json document, int status, const std::string& error) {
  if (!document.is_object()) document = json::object();
  document["schema"] = kDocumentSchema;
  document["ok"] = status == 0;
  document["exit_status"] = status;
  // An error the command has already put in the document wins over the one passed in.
  if (status != 0 && !document.contains("error")) document["error"] = error.empty() ? "failed" : error;
  TrimTrailingBlanks(document);
  return document;
}

std::string JsonLine(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void PrintDocument(const json& document, int status, const std::string& error) {
  std::cout << JsonLine(CompletedDocument(document, status, error)) << "\n" << std::flush;
}

}  // namespace vornix::cli
