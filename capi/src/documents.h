// SPDX-License-Identifier: MIT
#pragma once
// The session and lap documents of a recording, made by the tools' own run drivers so that the
// bytes are the tools' bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace ibt_capi {

/// Takes the next bytes of a document; false stops the document.
using DocumentWriter = std::function<bool(std::string_view bytes)>;

struct DocumentOutcome {
  enum class Kind { Written, Failed, LapNotFound, Stopped };
  Kind kind = Kind::Written;
  /// Failed: the tool's error line without its line feed; LapNotFound: the tool's listing.
  std::string message;
};

/// The bytes sesscan writes into its --output file.
DocumentOutcome session_document(const ByteSource& source, const DocumentWriter& write);
/// The bytes runpick writes on standard output.
DocumentOutcome lap_document(const ByteSource& source, std::int32_t lap,
                             const DocumentWriter& write);

}  // namespace ibt_capi
