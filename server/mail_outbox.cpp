/*
 * Hands mail from the posting threads to one sender thread through a bounded queue, with one mutex
 * guarding the queue and the stop flag.
 */
#include "server/mail_outbox.h"

#include <fmt/format.h>

namespace server {

MailOutbox::MailOutbox(std::unique_ptr<platform::Mailer> mailer, Report report, std::size_t capacity)
    : mailer_(std::move(mailer)),
      report_(std::move(report)),
      capacity_(capacity),
      thread_([this] { run(); }) {}

MailOutbox::~MailOutbox() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void MailOutbox::post(platform::Mail mail) {
  {
    std::lock_guard lock(mutex_);
    if (waiting_.size() < capacity_) {
      waiting_.push_back(std::move(mail));
      wake_.notify_one();
      return;
    }
  }
  // Reached only with the queue full, so `mail` was not moved from; the report runs on the
  // poster's thread, outside the lock.
  if (report_)
    report_(fmt::format("mail to {} not sent: {} mails wait already", platform::maskedAddress(mail.to),
                        capacity_));
}

void MailOutbox::run() {
  for (;;) {
    platform::Mail mail;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // Empty here means stopping; a stop with mail left keeps sending until the queue runs dry.
      if (waiting_.empty()) return;
      mail = std::move(waiting_.front());
      waiting_.pop_front();
    }
    if (auto error = mailer_->send(mail); error && report_)
      report_(fmt::format("mail to {} not sent: {}", platform::maskedAddress(mail.to), *error));
  }
}

}  // namespace server
