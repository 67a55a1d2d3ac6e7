#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/mail/mailer.h"

namespace server {

// Mail waiting to be sent, sent one by one on a thread of its own, so the request that made a
// mail is answered at once. `report` hears each mail that could not be sent (and why, with the
// address masked); at most `capacity` mails wait, a mail beyond that is not sent and reported.
// Mail still waiting when the outbox is destroyed is sent first.
class MailOutbox {
 public:
  using Report = std::function<void(const std::string&)>;

  MailOutbox(std::unique_ptr<platform::Mailer> mailer, Report report, std::size_t capacity = 1000);
  ~MailOutbox();
  MailOutbox(const MailOutbox&) = delete;
  MailOutbox& operator=(const MailOutbox&) = delete;

  void post(platform::Mail mail);

 private:
  void run();

  const std::unique_ptr<platform::Mailer> mailer_;
  const Report report_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<platform::Mail> waiting_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace server
