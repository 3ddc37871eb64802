/*
 * Serves the app's custom URI scheme from the asset server. register_app_scheme marks the scheme
 * secure and CORS-enabled and installs answer as its handler, with the asset server as user data.
 * answer checks the address and host, asks the asset server for the path, and finishes the request
 * either with a GIO error or with a response from make_response. make_response hands the asset
 * bytes to WebKit without copying them and sets the status, content type and security-policy
 * headers.
 */
#include "shell/gtk/app_scheme.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

namespace {

using UriPtr = CHandle<GUri, g_uri_unref>;
using Bytes = std::vector<std::uint8_t>;

// Every failure path finishes the request here with a G_IO_ERROR of the given code; the handle
// frees the GError on return.
void finish_with_error(WebKitURISchemeRequest* request, GIOErrorEnum code, std::string const& message) {
  GErrorPtr const error(g_error_new_literal(G_IO_ERROR, code, message.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

GObjectPtr<WebKitURISchemeResponse> make_response(assets::Asset asset) {
  // The length is read before the bytes are moved out of the asset.
  auto const length = static_cast<gint64>(asset.bytes.size());
  // The bytes move into the GBytes, which frees them with the stream.
  auto owned = std::make_unique<Bytes>(std::move(asset.bytes));
  // The vector's buffer goes to GBytes with a free function that deletes the vector itself, so
  // GLib now owns it; release() below stops unique_ptr from deleting it a second time.
  CHandle<GBytes, g_bytes_unref> const bytes(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<Bytes*>(data); }, owned.get()));
  owned.release();
  auto const stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), SOUP_STATUS_OK, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), asset.media_type.c_str());
  // Once headers are set, the content type above no longer shows in
  // response.headers, so it goes into the headers as well.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset.media_type.c_str());
  if (!asset.security_policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy", asset.security_policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  return response;
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  auto const& assets = *static_cast<assets::AssetServer const*>(data);
  char const* uri = webkit_uri_scheme_request_get_uri(request);
  // Kept percent-encoded: the asset server decodes paths by its own rules.
  UriPtr const parsed(g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr));
  // An unparseable address ends as INVALID_ARGUMENT; any host other than AppHost, including none
  // at all, ends as NOT_FOUND.
  if (!parsed) return finish_with_error(request, G_IO_ERROR_INVALID_ARGUMENT, std::string("invalid address ") + uri);
  char const* host = g_uri_get_host(parsed.get());
  if (host == nullptr || std::string_view(host) != AppHost) {
    return finish_with_error(request, G_IO_ERROR_NOT_FOUND, std::string("unknown host in ") + uri);
  }
  std::string_view path = g_uri_get_path(parsed.get());
  if (path.empty()) path = "/";
  auto served = assets.serve(path);
  if (!served) return finish_with_error(request, G_IO_ERROR_NOT_FOUND, served.error().message);
  auto const response = make_response(std::move(served).value());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

bool is_app_uri(std::string_view uri) { return uri.starts_with(AppStartUri); }

void register_app_scheme(WebKitWebContext* context, assets::AssetServer const& assets) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, AppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, AppScheme);
  // The asset server is stored as user data with no destroy notify, which is why it must outlive
  // the context; the const_cast only fits the gpointer parameter.
  webkit_web_context_register_uri_scheme(context, AppScheme, answer, const_cast<assets::AssetServer*>(&assets),
                                         nullptr);
}

}  // namespace quorble::shell::gtk
