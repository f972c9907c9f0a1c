/*
 * Defines the test's foreign Exception, which keeps the caller's text pointer uncopied, and its
 * throwing function.
 */
#include "other_exception.h"

Exception::Exception(int Code, const char* Text) : FCode(Code), FText(Text) {}
Exception::~Exception() = default;
int Exception::Code() const { return FCode; }
const char* Exception::Text() const { return FText; }

void other_library_fail(int Code, const char* Text) { throw Exception(Code, Text); }
