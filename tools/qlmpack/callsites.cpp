#include "callsites.h"

#include <cstring>

#include "luainternals.h"

namespace {

bool IsEnvironment(const Proto* f, int upvalue) {
  return upvalue < f->sizeupvalues && f->upvalues[upvalue].name != nullptr &&
         std::strcmp(getstr(f->upvalues[upvalue].name), "_ENV") == 0;
}

const TValue* Constant(const Proto* f, int index) {
  return index >= 0 && index < f->sizek ? &f->k[index] : nullptr;
}

// The text of a string constant that an RK operand names; false for anything else.
bool ConstantText(const Proto* f, int operand, std::string& text) {
  if (!ISK(operand)) return false;
  const TValue* constant = Constant(f, INDEXK(operand));
  if (constant == nullptr || !ttisstring(constant)) return false;
  text.assign(getstr(rawtsvalue(constant)), rawtsvalue(constant)->tsv.len);
  return true;
}

int LineOf(const Proto* f, int pc) { return pc < f->sizelineinfo ? f->lineinfo[pc] : 0; }

// Instructions that write R(A) (and maybe the registers after it) and go on to the next.
bool WritesFromA(Instruction i) {
  switch (GET_OPCODE(i)) {
    case OP_LOADBOOL:
      return GETARG_C(i) == 0;  // otherwise it skips the next instruction
    case OP_MOVE:
    case OP_LOADK:
    case OP_LOADKX:
    case OP_LOADNIL:
    case OP_GETUPVAL:
    case OP_GETTABUP:
    case OP_GETTABLE:
    case OP_NEWTABLE:
    case OP_SELF:
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_POW:
    case OP_UNM:
    case OP_NOT:
    case OP_LEN:
    case OP_CONCAT:
    case OP_CALL:
    case OP_CLOSURE:
    case OP_VARARG:
      return true;
    default:
      return false;
  }
}

// Instructions that write no register and go on to the next.
bool WritesNoRegister(OpCode op) {
  return op == OP_SETTABUP || op == OP_SETUPVAL || op == OP_SETTABLE || op == OP_SETLIST ||
         op == OP_EXTRAARG;
}

// The value that the instruction at `pc` gives register `target`, when it is a literal.
CallArgument LiteralAt(const Proto* f, int pc, int target) {
  CallArgument argument;
  const Instruction i = f->code[pc];
  const int index = GET_OPCODE(i) == OP_LOADK ? GETARG_Bx(i)
                    : GET_OPCODE(i) == OP_LOADKX && pc + 1 < f->sizecode
                        ? GETARG_Ax(f->code[pc + 1])
                        : -1;
  if (index >= 0) {
    const TValue* constant = Constant(f, index);
    if (constant != nullptr && ttisstring(constant)) {
      argument.kind = CallArgument::Kind::kString;
      argument.text.assign(getstr(rawtsvalue(constant)), rawtsvalue(constant)->tsv.len);
    }
  } else if (GET_OPCODE(i) == OP_LOADBOOL) {
    argument.kind = CallArgument::Kind::kBoolean;
    argument.boolean = GETARG_B(i) != 0;
  } else if (GET_OPCODE(i) == OP_LOADNIL && target <= GETARG_A(i) + GETARG_B(i)) {
    argument.kind = CallArgument::Kind::kNil;
  }
  return argument;
}

// Follows the call whose function the instruction at `start` puts into R(base): the argument
// instructions up to the CALL of R(base). False when the code between is not one straight
// run that leaves R(base) alone.
bool FollowCall(const Proto* f, int start, int base, int firstArgument, ScriptCall& call) {
  // The last instruction that wrote each register above the function, by register.
  std::vector<int> writer;
  for (int pc = start + 1; pc < f->sizecode; ++pc) {
    const Instruction i = f->code[pc];
    const OpCode op = GET_OPCODE(i);
    const int a = GETARG_A(i);
    if ((op == OP_CALL || op == OP_TAILCALL) && a == base) {
      const int b = GETARG_B(i);
      call.open = b == 0;
      const int last = b == 0 ? static_cast<int>(writer.size()) - 1 + base : base + b - 1;
      for (int r = firstArgument; r <= last; ++r) {
        const int at = r - base < static_cast<int>(writer.size()) ? writer[r - base] : -1;
        call.arguments.push_back(at >= 0 ? LiteralAt(f, at, r) : CallArgument());
      }
      // With an open end the last register holds the first of the open values.
      if (call.open && !call.arguments.empty()) call.arguments.back() = CallArgument();
      return true;
    }
    if (WritesNoRegister(op)) continue;
    if (!WritesFromA(i) || a <= base) return false;
    // LOADNIL gives R(A) to R(A+B) their value; every other instruction leaves the registers
    // above R(A) without a literal (the arguments are made in order, each above the last).
    const int top = op == OP_LOADNIL ? a + GETARG_B(i) : a;
    if (static_cast<int>(writer.size()) <= top - base) writer.resize(top - base + 1, -1);
    for (size_t r = a - base; r < writer.size(); ++r) {
      writer[r] = static_cast<int>(r) <= top - base ? pc : -1;
    }
  }
  return false;
}

}  // namespace

void CollectCalls(const Proto* f, std::vector<ScriptCall>& calls) {
  for (int pc = 0; pc < f->sizecode; ++pc) {
    const Instruction i = f->code[pc];
    const OpCode op = GET_OPCODE(i);
    ScriptCall call;
    if (op == OP_SELF && ConstantText(f, GETARG_C(i), call.name)) {
      call.method = true;
    } else if (!(op == OP_GETTABUP && IsEnvironment(f, GETARG_B(i)) &&
                 ConstantText(f, GETARG_C(i), call.name))) {
      continue;
    }
    call.line = LineOf(f, pc);
    const int base = GETARG_A(i);
    // A method's object is R(A+1); its explicit arguments follow.
    if (FollowCall(f, pc, base, base + (call.method ? 2 : 1), call)) {
      calls.push_back(call);
    } else if (call.method) {
      call.arguments.clear();
      call.open = true;
      calls.push_back(call);
    }
  }
  for (int k = 0; k < f->sizep; ++k) CollectCalls(f->p[k], calls);
}

void CollectFieldNames(const Proto* f, std::set<std::string>& names) {
  for (int pc = 0; pc < f->sizecode; ++pc) {
    const Instruction i = f->code[pc];
    const OpCode op = GET_OPCODE(i);
    std::string name;
    if ((op == OP_SETTABLE || (op == OP_SETTABUP && !IsEnvironment(f, GETARG_A(i)))) &&
        ConstantText(f, GETARG_B(i), name)) {
      names.insert(name);
    }
  }
  for (int k = 0; k < f->sizep; ++k) CollectFieldNames(f->p[k], names);
}
