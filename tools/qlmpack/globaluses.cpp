/*
 * Lists every global read and assignment in a compiled function and its nested functions, by
 * scanning for table accesses through the upvalue named _ENV whose key is a string constant.
 */
#include "globaluses.h"

#include <cstring>

#include "luainternals.h"

namespace {

// False when the function carries no upvalue names, as after stripping.
bool IsEnvironment(const Proto* f, int upvalue) {
  return upvalue < f->sizeupvalues && f->upvalues[upvalue].name != nullptr &&
         std::strcmp(getstr(f->upvalues[upvalue].name), "_ENV") == 0;
}

// The constant name that an RK operand names, or null.
const TString* ConstantName(const Proto* f, int operand) {
  if (!ISK(operand)) return nullptr;
  const TValue* constant = &f->k[INDEXK(operand)];
  return ttisstring(constant) ? rawtsvalue(constant) : nullptr;
}

}  // namespace

void CollectGlobalUses(const Proto* f, std::vector<GlobalUse>& uses) {
  for (int pc = 0; pc < f->sizecode; ++pc) {
    const Instruction i = f->code[pc];
    const OpCode op = GET_OPCODE(i);
    const TString* name = nullptr;
    // R(A) := UpValue[B][RK(C)], and UpValue[A][RK(B)] := RK(C).
    if (op == OP_GETTABUP && IsEnvironment(f, GETARG_B(i))) name = ConstantName(f, GETARG_C(i));
    if (op == OP_SETTABUP && IsEnvironment(f, GETARG_A(i))) name = ConstantName(f, GETARG_B(i));
    if (name != nullptr) {
      GlobalUse use;
      use.name.assign(getstr(name), name->tsv.len);
      use.line = pc < f->sizelineinfo ? f->lineinfo[pc] : 0;
      use.assigned = op == OP_SETTABUP;
      uses.push_back(use);
    }
  }
  // Nested functions are scanned after the parent, depth first.
  for (int k = 0; k < f->sizep; ++k) CollectGlobalUses(f->p[k], uses);
}
