/*
 * Assembles a multipart/form-data request body from named text fields and file attachments,
 * separated by one random boundary chosen at construction. SetFormData and SetFileAttachment share
 * one set of names: setting a name in one map removes it from the other. GetBodyStream emits every
 * text field first, then each attachment as a header string followed by a stream over its reader,
 * then the closing delimiter, all joined in one composite stream and wrapped in gzip when enabled.
 * PopulateContentHeaders announces the same boundary and encoding, so headers and body must come
 * from the same builder.
 */
#include "crash/http_multipart_builder.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "base/random_hex.h"
#include "crash/composite_http_body_stream.h"
#include "crash/file_reader_http_body_stream.h"
#include "crash/http_body_gzip.h"
#include "crash/string_http_body_stream.h"

namespace lite {
namespace {

// 62 characters: ten digits, then the upper-case and the lower-case letters.
constexpr char kBoundaryCharacters[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr size_t kBoundaryRandomLength = 32;
constexpr char kCrLf[] = "\r\n";

std::string BoundaryLine(const std::string& boundary) {
  return "--" + boundary + kCrLf;
}

std::string DispositionHeader(const std::string& name) {
  return "Content-Disposition: form-data; name=\"" + HttpMultipartBuilder::EncodeMimeField(name) +
         "\"";
}

}  // namespace

HttpMultipartBuilder::HttpMultipartBuilder() : boundary_(GenerateBoundary()) {}

// static
std::string HttpMultipartBuilder::GenerateBoundary() {
  // Uniform over the 62 characters: bytes from 248 (4 x 62) up are drawn
  // again rather than folded onto the first ones.
  constexpr size_t kCharacters = sizeof(kBoundaryCharacters) - 1;
  constexpr unsigned kLimit = 256 / kCharacters * kCharacters;
  std::string boundary = "---MultipartBoundary-";
  unsigned char random[64];
  // Starting at the buffer's size forces a fill before the first byte is taken.
  size_t used = sizeof(random);
  for (size_t drawn = 0; drawn < kBoundaryRandomLength;) {
    if (used == sizeof(random)) {
      // Without the system's generator the report still goes out, with a
      // boundary that is merely unlikely to appear in it.
      if (!RandomBytes(random, sizeof(random))) {
        // Seeded once, from the first call's stack address; being static, later calls continue the
        // sequence rather than repeating it.
        static uint32_t state = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&boundary));
        for (unsigned char& byte : random) {
          state = state * 1103515245u + 12345u;
          byte = static_cast<unsigned char>(state >> 24);
        }
      }
      used = 0;
    }
    const unsigned char byte = random[used++];
    // With kLimit 248 each character gets exactly four byte values; byte 200, for example, gives
    // 200 % 62 = 14, which is 'E'.
    if (byte >= kLimit) continue;
    boundary += kBoundaryCharacters[byte % kCharacters];
    ++drawn;
  }
  // 21 prefix characters, 32 random ones and "---": 56 in all.
  return boundary + "---";
}

// static
std::string HttpMultipartBuilder::EncodeMimeField(const std::string& text) {
  // Only line breaks, the quote and '%' itself are escaped, so a name cannot close the quoted
  // parameter or start a header line, and a literal '%' stays distinguishable from an escape: a"b
  // becomes a%22b.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string encoded;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == '"' || c == '%') {
      const unsigned char byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xf];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

void HttpMultipartBuilder::SetFormData(const std::string& name, const std::string& value) {
  // A name is a field or an attachment, never both.
  file_attachments_.erase(name);
  form_data_[name] = value;
}

void HttpMultipartBuilder::SetFileAttachment(const std::string& name, const std::string& file_name,
                                             FileReaderInterface* reader,
                                             const std::string& content_type) {
  form_data_.erase(name);
  // An empty content type falls back to application/octet-stream; the reader pointer is stored as
  // given.
  file_attachments_[name] = {file_name,
                             content_type.empty() ? "application/octet-stream" : content_type,
                             reader};
}

void HttpMultipartBuilder::PopulateContentHeaders(HttpHeaders* headers) const {
  (*headers)["Content-Type"] = "multipart/form-data; boundary=" + boundary_;
  // Announces gzip exactly when GetBodyStream wraps the body.
  if (gzip_enabled_) (*headers)["Content-Encoding"] = "gzip";
}

std::unique_ptr<HttpBodyStream> HttpMultipartBuilder::GetBodyStream() {
  std::vector<std::unique_ptr<HttpBodyStream>> parts;
  std::string text;
  for (const auto& [name, value] : form_data_) {
    // Each field: boundary line, disposition, blank line, the value unencoded, CRLF.
    text += BoundaryLine(boundary_) + DispositionHeader(name) + kCrLf + kCrLf + value + kCrLf;
  }
  for (const auto& [name, attachment] : file_attachments_) {
    text += BoundaryLine(boundary_) + DispositionHeader(name) + "; filename=\"" +
            EncodeMimeField(attachment.file_name) + "\"" + kCrLf +
            "Content-Type: " + attachment.content_type + kCrLf + kCrLf;
    // Everything accumulated so far, fields plus this attachment's headers, goes out as one string
    // part ahead of the file's own stream.
    parts.push_back(std::make_unique<StringHttpBodyStream>(std::move(text)));
    text.clear();
    parts.push_back(std::make_unique<FileReaderHttpBodyStream>(attachment.reader));
    // The CRLF ending the file part opens the next text, before the next boundary or the closing
    // delimiter.
    text = kCrLf;
  }
  text += "--" + boundary_ + "--" + kCrLf;
  parts.push_back(std::make_unique<StringHttpBodyStream>(std::move(text)));

  std::unique_ptr<HttpBodyStream> body =
      std::make_unique<CompositeHttpBodyStream>(std::move(parts));
  // Compresses the whole joined body, not each part.
  if (gzip_enabled_) body = std::make_unique<GzipBodyStream>(std::move(body));
  return body;
}

}  // namespace lite
