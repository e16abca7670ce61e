// libcurl's process-wide set-up, done once for every user of libcurl in the program, and owning handles.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace tolvo::http {

// False when libcurl could not be initialised; later calls give the first answer.
bool curl_ready();

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using ListHandle = std::unique_ptr<curl_slist, ListDeleter>;

}  // namespace tolvo::http
