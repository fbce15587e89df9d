#pragma once
// Exception classes of the run-time library stand-in. Every error the library raises derives
// from nephora::Exception; its Message() is the fixed English text the caller may compare.

#include <exception>
#include <string>

namespace nephora {

/// Base of every exception the library raises.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

#define NEPHORA_EXCEPTION(Name, Base) \
  class Name : public Base {          \
   public:                            \
    using Base::Base;                 \
  }

NEPHORA_EXCEPTION(EConvertError, Exception);
NEPHORA_EXCEPTION(EInvalidCast, Exception);
NEPHORA_EXCEPTION(EListError, Exception);
NEPHORA_EXCEPTION(EAbort, Exception);
NEPHORA_EXCEPTION(EAssertionFailed, Exception);
NEPHORA_EXCEPTION(EArgumentException, Exception);
NEPHORA_EXCEPTION(EInvalidOperation, Exception);
NEPHORA_EXCEPTION(ENotSupportedException, Exception);
NEPHORA_EXCEPTION(EStreamError, Exception);
NEPHORA_EXCEPTION(EFCreateError, EStreamError);
NEPHORA_EXCEPTION(EFOpenError, EStreamError);
NEPHORA_EXCEPTION(EReadError, EStreamError);
NEPHORA_EXCEPTION(EWriteError, EStreamError);
NEPHORA_EXCEPTION(ERangeError, Exception);

#undef NEPHORA_EXCEPTION

/// An operating-system call failed: "System Error.  Code: N.", a line break and the
/// system's message for the code.
class EOSError : public Exception {
 public:
  EOSError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  int ErrorCode;
};

/// A method that a class declares without implementing it was called ("Abstract Error").
class EAbstractError : public Exception {
 public:
  EAbstractError() : Exception("Abstract Error") {}
};

/// Input/output failure with the system error code that caused it.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int errorCode = 0)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  int ErrorCode;
};

}  // namespace nephora
