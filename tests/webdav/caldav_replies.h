#pragma once
// Replies of a CalDAV server for fake conversations written in code: a multistatus around
// responses, one naming an event with its entity tag (and its data, given a summary), one of
// a removed member.

#include <string>

#include "support/FakeService.h"

namespace nephora::webdav::caldav_replies {

inline test::FakeReply Multistatus(const std::string& Responses) {
  return test::FakeReply::Text(207,
                               "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\" "
                               "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">" +
                                   Responses + "</D:multistatus>",
                               "application/xml");
}

/// The response of an event: its href and entity tag, and with a Summary its data.
inline std::string EventResponse(const std::string& Href, const std::string& ETag,
                                 const std::string& Summary = "") {
  std::string data;
  if (!Summary.empty())
    data = "<C:calendar-data>BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + Href +
           "\r\nSUMMARY:" + Summary +
           "\r\nDTSTART:20260301T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n</C:calendar-data>";
  return "<D:response><D:href>" + Href + "</D:href><D:propstat><D:prop><D:getetag>" + ETag +
         "</D:getetag>" + data +
         "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

inline std::string RemovedResponse(const std::string& Href) {
  return "<D:response><D:href>" + Href +
         "</D:href><D:status>HTTP/1.1 404 Not Found</D:status></D:response>";
}

}  // namespace nephora::webdav::caldav_replies
