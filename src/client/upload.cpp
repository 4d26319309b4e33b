#include "client/api_client.hpp"
#include "client/multipart.hpp"
#include "core/path.hpp"
#include "core/read_file.hpp"
#include "core/unique_fd.hpp"

namespace veltrane::client {
json::Document APIClient::UploadFile(Deadline deadline, const std::string& path, const std::string& filePath,
                                     const std::map<std::string, std::string>& fields, bool requireAuth,
                                     UploadProgress* progress) {
    UniqueFd file;
    try {
        file = openForReading(filePath);
    } catch (const Error& e) {
        throw Error::wrap("open file", e);
    }

    MultipartBody multipart;
    try {
        multipart.addFile("file", baseName(filePath), std::move(file), filePath);
    } catch (const Error& e) {
        throw Error::wrap("copy file to multipart body", e);
    }
    for (const auto& [name, value] : fields) multipart.addField(name, value);

    CallWords words = jsonCallWords();
    words.badURL = "create upload request";
    words.noAnswer = "upload request failed";
    words.badBody = "read upload response body";
    // The file has been opened by now: a missing token is found after it, before anything is sent.
    const Call call{.method = "POST",
                    .url = baseURL_ + path,
                    .headers = {{"Accept", "application/json"}, {"Content-Type", multipart.contentType()}},
                    .body = multipart.finish(),
                    .sendToken = requireAuth,
                    .deadline = deadline,
                    .words = std::move(words),
                    .progress = progress};
    HttpResponse response = pipeline_.send(call);
    if (response.status < 200 || response.status > 299) throw apiError(response.status, std::move(response.body));
    return decodeBody(std::move(response.body));
}

}  // namespace veltrane::client
