#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <optional>

// Finds the streaming address of the video in a post of the publishing platform, so the engine
// can fetch the stream directly: the post API on the post's own host names the video's upload id,
// and the platform's video API redirects from that id to the streaming service.
namespace StreamResolver {

// The post API address of a post address whose path begins with "/p/" and a slug, on the post's
// own scheme (http or https), host and port; nothing for any other address.
std::optional<QUrl> postApiURL(const QString &postURL);

// The "video_upload_id" text of the post API's answer; nothing when the answer is no JSON object
// or the member is missing or not a text.
std::optional<QString> videoUploadId(const QByteArray &body);

// The video API address of an upload id. The id is escaped into one path segment; an id that
// cannot be one (empty, "." or "..") gives nothing.
std::optional<QUrl> sourceURL(const QString &videoUploadId);

// Whether an address lies on the streaming service: its host is the service's domain or a
// sub-domain of it. A mention anywhere else in the address does not count.
bool isStreamingAddress(const QUrl &url);

// The streaming address (after redirects, with its query) of the post's video, or nothing when
// any step fails; never fails otherwise and reports nothing. `postId` is not needed to resolve.
// Call it on a thread with an event loop; the result arrives on that thread and nothing blocks.
QFuture<std::optional<QString>> fetchSubstackMuxURL(const QString &postURL, const QString &postId);

} // namespace StreamResolver
