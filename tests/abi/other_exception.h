// Another vendor's library, written as many are: its own Exception class in the
// global namespace, exported with everything else.
#pragma once

class Exception {
public:
  Exception(int Code, const char* Text);
  virtual ~Exception();
  virtual int Code() const;
  const char* Text() const;

private:
  int FCode;
  const char* FText;
};

// Throws Exception(Code, Text).
[[noreturn]] void other_library_fail(int Code, const char* Text);
