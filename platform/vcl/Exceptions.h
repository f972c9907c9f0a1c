// The platform's exception classes: every failure the runtime reports is one of these.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

class EOutOfMemory : public Exception {
public:
  EOutOfMemory() : Exception("Out of memory") {}
  using Exception::Exception;
};

// A silent stop that the user asked for, such as a cancelled save.
class EAbort : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EComponentError : public Exception { using Exception::Exception; };
class EPropertyError : public Exception { using Exception::Exception; };

class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EFilerError : public EStreamError { using EStreamError::EStreamError; };
class EReadError : public EFilerError { using EFilerError::EFilerError; };
class EWriteError : public EFilerError { using EFilerError::EFilerError; };
class EClassNotFound : public EFilerError { using EFilerError::EFilerError; };

// An output that is the same file (device and inode) as one of the inputs.
class ESameFile : public Exception {
public:
  ESameFile(std::string OutputName, std::string InputName)
      : Exception("\"" + OutputName + "\" is the same file as the input \"" + InputName + "\""),
        FOutputName(std::move(OutputName)), FInputName(std::move(InputName)) {}
  const std::string& OutputName() const noexcept { return FOutputName; }
  const std::string& InputName() const noexcept { return FInputName; }

private:
  std::string FOutputName;
  std::string FInputName;
};
