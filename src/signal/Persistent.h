#pragma once
// Assignment between objects of related classes: Assign asks the source to
// assign itself when the target does not know it; what neither side knows
// raises EConvertError.
#include <stdexcept>
#include <string>

class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TPersistent {
public:
  virtual ~TPersistent() = default;
  virtual const char* ClassName() const = 0;
  virtual void Assign(const TPersistent& Source) { Source.AssignTo(*this); }

protected:
  virtual void AssignTo(TPersistent& Dest) const { AssignError(Dest); }
  void AssignError(const TPersistent& Dest) const {
    throw EConvertError(std::string("Cannot assign a ") + ClassName() + " to a " +
                        Dest.ClassName());
  }
};
