#pragma once
// The JSON document a run prints with --json, one for every run, failures
// included: its schema number, whether it succeeded, its exit status and, on
// a failure, the error in words.

#include <nlohmann/json.hpp>
#include <string>

namespace vornix::cli {

// Raised when a document's keys or meanings change.
inline constexpr int kDocumentSchema = 1;

// Adds "schema", "ok", "exit_status" and, when the run failed and the document
// names no error yet, "error"; text values lose their trailing blanks.
nlohmann::json CompletedDocument(nlohmann::json document, int status, const std::string& error = {});

// One line of JSON. A text that is not UTF-8 (a file name, an argument as
// typed) gets U+FFFD for its stray bytes rather than ending the run.
std::string JsonLine(const nlohmann::json& value);

// Prints the completed document as one line on stdout.
void PrintDocument(const nlohmann::json& document, int status, const std::string& error = {});

}  // namespace vornix::cli
