// The platform's exception classes: every failure the runtime reports is one of these.
#pragma once

#include <exception>
#include <string>

#include <WaveExport.h>

namespace vcl {

class WAVE_EXPORT Exception : public std::exception {
public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  const std::string& Message() const noexcept { return FMessage; }
  // The pointer leads into FMessage, so it is good only as long as the exception object lives;
  // copy the text to keep it longer.
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

class WAVE_EXPORT EOutOfMemory : public Exception {
public:
  // Exception has no default constructor, so this one supplies the fixed text; the inherited
  // constructor still takes a message of the caller's own.
  EOutOfMemory() : Exception("Out of memory") {}
  using Exception::Exception;
};

// A silent stop that the user asked for, such as a cancelled save.
class WAVE_EXPORT EAbort : public Exception { using Exception::Exception; };
class WAVE_EXPORT EConvertError : public Exception { using Exception::Exception; };
class WAVE_EXPORT EComponentError : public Exception { using Exception::Exception; };
class WAVE_EXPORT EPropertyError : public Exception { using Exception::Exception; };

class WAVE_EXPORT EStreamError : public Exception { using Exception::Exception; };
class WAVE_EXPORT EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class WAVE_EXPORT EFCreateError : public EStreamError { using EStreamError::EStreamError; };
// A handler for EFilerError also takes EReadError, EWriteError and EClassNotFound, and one for
// EStreamError takes the open and create errors as well, so a catch of a derived class has to
// stand before that of its base.
class WAVE_EXPORT EFilerError : public EStreamError { using EStreamError::EStreamError; };
class WAVE_EXPORT EReadError : public EFilerError { using EFilerError::EFilerError; };
class WAVE_EXPORT EWriteError : public EFilerError { using EFilerError::EFilerError; };
class WAVE_EXPORT EClassNotFound : public EFilerError { using EFilerError::EFilerError; };

// An output that is the same file (device and inode) as one of the inputs.
class WAVE_EXPORT ESameFile : public Exception {
public:
  // The base is built first and only copies the names into its message; the members are moved from
  // the parameters afterwards, so the message is complete. ESameFile("b", "a") reads: "b" is the
  // same file as the input "a".
  ESameFile(std::string OutputName, std::string InputName)
      : Exception("\"" + OutputName + "\" is the same file as the input \"" + InputName + "\""),
        FOutputName(std::move(OutputName)), FInputName(std::move(InputName)) {}
  const std::string& OutputName() const noexcept { return FOutputName; }
  const std::string& InputName() const noexcept { return FInputName; }

private:
  std::string FOutputName;
  std::string FInputName;
};

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::Exception;
using vcl::EOutOfMemory;
using vcl::EAbort;
using vcl::EConvertError;
using vcl::EComponentError;
using vcl::EPropertyError;
using vcl::EStreamError;
using vcl::EFOpenError;
using vcl::EFCreateError;
using vcl::EFilerError;
using vcl::EReadError;
using vcl::EWriteError;
using vcl::EClassNotFound;
using vcl::ESameFile;
#endif
