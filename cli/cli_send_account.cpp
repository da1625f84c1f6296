/*
 * Charges a command with its unsent frames by comparing the bus's running counters with their
 * values at construction.
 */
#include "cli/cli_send_account.h"

namespace vornix::cli {

SendAccount::SendAccount(FrameBus& bus) : bus_(bus), notSentBefore_(NotSentSinceOpen()) { bus_.TakeLinkLoss(); }

uint64_t SendAccount::NotSentSinceOpen() const { return bus_.SendFailures() + bus_.NotCarried(); }

// With 3 failures at the opening and 5 now, 2 belong to this command.
uint64_t SendAccount::NotSent() const { return NotSentSinceOpen() - notSentBefore_; }

bool SendAccount::Close(nlohmann::json& document, std::string& table) {
  const uint64_t notSent = NotSent();
  // The constructor discarded any earlier loss, so this one arose since then.
  const std::string lost = bus_.TakeLinkLoss();
  if (notSent > 0) {
    document["frames_not_sent"] = notSent;
    table += std::to_string(notSent) + " frame(s) not sent: refused by the adapter or not carried by the link\n";
  }
  if (!lost.empty()) {
    document["link_lost"] = lost;
    table += "link lost: " + lost + "\n";
  }
  return notSent > 0 || !lost.empty();
}

}  // namespace vornix::cli
