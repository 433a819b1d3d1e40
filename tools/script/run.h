// Runs a parsed script on the stand-in host: names resolve to variables, the host's own functions and
// members, and what the loaded plug-ins registered; calls go through the host's call API by declaration.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/host.h"
#include "parse.h"

namespace script {

class Runner {
 public:
  // Every Print line goes to print, with its line end.
  explicit Runner(std::function<void(const std::string&)> print);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Runs the statements; on a script error stops with it. Variables stay until Clear. While it runs, the
  // stand-in host's REALYieldToRB runs the script's Sub Yield, if it has one.
  bool Run(const Program& program, Error* error);
  // Evaluates one expression and keeps its value in a new variable of the given type.
  bool Define(const std::string& name, const std::string& type, const Expr& value, Error* error);
  // Declares a variable holding an object (with a reference of its own).
  void DefineObject(const std::string& name, const std::string& type, REALobject object);
  // The object a variable holds (no reference added), or nil.
  REALobject ObjectOf(const std::string& name) const;
  // The declaration text of the last plug-in call made.
  const std::string& LastDeclaration() const;
  // Where the statement under way begins, for a report from inside a plug-in's call (line 0: none).
  Position Running() const;
  // Releases every variable and host object the runner holds.
  void Clear();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace script
