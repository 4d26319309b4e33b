#include "cli/command.hpp"

#include <algorithm>
#include <iostream>
#include <utility>

#include "core/error.hpp"

namespace veltrane::cli {
namespace {

void sortByName(std::vector<const Flag*>& flags) {
    std::sort(flags.begin(), flags.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });
}

bool contains(const std::vector<const Flag*>& flags, std::string_view name) {
    return std::any_of(flags.begin(), flags.end(), [&](const Flag* f) { return f->name == name; });
}

}  // namespace

Command::Command(std::string use_, std::string shortText_, std::string longText_)
    : use(std::move(use_)), shortText(std::move(shortText_)), longText(std::move(longText_)) {}

// Returns this command, not the child, so calls can be chained. The child keeps a plain pointer to
// its parent, which must therefore stay at its address.
Command& Command::addCommand(std::unique_ptr<Command> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *this;
}

// Holds one builder: a second call before the first has run replaces it. Runnable is a promise
// that hasAvailableSubCommands() relies on without building anything.
void Command::addCommandsLater(ChildrenBuilder build, LaterChildren children) {
    buildChildren_ = std::move(build);
    laterChildrenRunnable_ = children == LaterChildren::Runnable;
}

const std::vector<std::unique_ptr<Command>>& Command::commands() const {
    if (buildChildren_) {
        // The builder is taken out and cleared before it runs, so it may call commands() on this
        // command without starting itself again. It runs once, even if it throws.
        const ChildrenBuilder build = std::move(buildChildren_);
        buildChildren_ = nullptr;
        Command& self = const_cast<Command&>(*this);
        const std::size_t built = children_.size();
        build(self);
        // Only the new children are marked: with 2 present and 3 built, those at 2 to 4.
        for (std::size_t i = built; i < children_.size(); ++i) children_[i]->oweHelpFlags();
    }
    return children_;
}

std::vector<const Command*> Command::sortedCommands() const {
    std::vector<const Command*> sorted;
    sorted.reserve(commands().size());
    for (const auto& child : commands()) sorted.push_back(child.get());
    // Stable, so children of the same name stay in the order they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Command* a, const Command* b) { return a->name() < b->name(); });
    return sorted;
}

Command* Command::findChild(std::string_view word) {
    return const_cast<Command*>(std::as_const(*this).findChild(word));
}

const Command* Command::findChild(std::string_view word) const {
    // Name and aliases are checked child by child, so an earlier child's alias wins over a later
    // child's name.
    for (const auto& child : commands()) {
        if (child->name() == word) return child.get();
        for (const std::string& alias : child->aliases) {
            if (alias == word) return child.get();
        }
    }
    return nullptr;
}

Command& Command::root() noexcept {
    Command* c = this;
    while (c->parent_ != nullptr) c = c->parent_;
    return *c;
}

const Command& Command::root() const noexcept { return const_cast<Command*>(this)->root(); }

std::string_view Command::name() const noexcept {
    std::string_view u = use;
    // Without a space find gives npos and the whole text is the name; "get <id>" gives "get".
    return u.substr(0, u.find(' '));
}

std::string Command::commandPath() const {
    if (parent_ == nullptr) return std::string(name());
    std::string path = parent_->commandPath();
    path.push_back(' ');
    path.append(name());
    return path;
}

std::string Command::useLine() const {
    // Under a parent whose path is "app api", "get <id>" becomes "app api get <id>", then gains "
    // [flags]" if a visible flag exists and the text does not already say so.
    std::string line = parent_ != nullptr ? parent_->commandPath() + " " + use : use;
    const bool anyVisibleFlag = [this] {
        for (const Flag* f : localFlags()) {
            if (!f->hidden) return true;
        }
        for (const Flag* f : inheritedFlags()) {
            if (!f->hidden) return true;
        }
        return false;
    }();
    if (anyVisibleFlag && line.find("[flags]") == std::string::npos) line += " [flags]";
    return line;
}

bool Command::hasAvailableSubCommands() const {
    const auto available = [](const auto& child) { return child->isAvailableCommand(); };
    // The children built so far, or the promise of those to come, often answer it without
    // building the rest.
    if (std::any_of(children_.begin(), children_.end(), available)) return true;
    if (buildChildren_ && laterChildrenRunnable_) return true;
    const auto& children = commands();
    return std::any_of(children.begin(), children.end(), available);
}

// Calls back into hasAvailableSubCommands(), so a group that cannot run itself counts only if some
// command below it does.
bool Command::isAvailableCommand() const {
    if (hidden || isHelpCommand_) return false;
    return runnable() || hasAvailableSubCommands();
}

void Command::addFlagsLater(std::function<void(FlagSet&)> add) { addFlags_ = std::move(add); }

FlagSet& Command::flags() {
    settleFlags();
    return flags_;
}

const FlagSet& Command::flags() const {
    settleFlags();
    return flags_;
}

Flag* Command::findFlag(std::string_view flagName) {
    return const_cast<Flag*>(std::as_const(*this).findFlag(flagName));
}

const Flag* Command::findFlag(std::string_view flagName) const {
    settleFlags();
    if (const Flag* f = flags_.lookup(flagName)) return f;
    // The nearest definition wins, starting with this command's own persistent flags. Ancestors
    // need no settling, since pending flags and the help flag go into flags_, not
    // persistentFlags_.
    for (const Command* c = this; c != nullptr; c = c->parent_) {
        if (const Flag* f = c->persistentFlags_.lookup(flagName)) return f;
    }
    return nullptr;
}

Flag* Command::findShorthand(char shorthand) {
    return const_cast<Flag*>(std::as_const(*this).findShorthand(shorthand));
}

const Flag* Command::findShorthand(char shorthand) const {
    settleFlags();
    if (const Flag* f = flags_.lookupShorthand(shorthand)) return f;
    for (const Command* c = this; c != nullptr; c = c->parent_) {
        if (const Flag* f = c->persistentFlags_.lookupShorthand(shorthand)) return f;
    }
    return nullptr;
}

std::vector<const Flag*> Command::localFlags() const {
    settleFlags();
    std::vector<const Flag*> local;
    local.reserve(flags_.all().size() + persistentFlags_.all().size());
    for (const Flag& f : flags_.all()) local.push_back(&f);
    // A persistent flag with the name of one in flags_ is left out, matching the order in which
    // findFlag() looks.
    for (const Flag& f : persistentFlags_.all()) {
        if (!contains(local, f.name)) local.push_back(&f);
    }
    sortByName(local);
    return local;
}

std::vector<const Flag*> Command::inheritedFlags() const {
    settleFlags();
    std::vector<const Flag*> inherited;
    // Walks from the parent upwards, so of two ancestors' flags with one name the nearer is kept;
    // names this command defines itself are left out.
    for (const Command* c = parent_; c != nullptr; c = c->parent_) {
        for (const Flag& f : c->persistentFlags_.all()) {
            if (flags_.lookup(f.name) == nullptr && persistentFlags_.lookup(f.name) == nullptr &&
                !contains(inherited, f.name)) {
                inherited.push_back(&f);
            }
        }
    }
    sortByName(inherited);
    return inherited;
}

void Command::initDefaultHelpFlag() {
    // Must be cleared before findFlag(), which settles the flags and would otherwise call this
    // method again without end.
    helpFlagOwed_ = false;
    if (findFlag("help") != nullptr) return;
    // "-h" is given only if neither this command nor an ancestor's persistent flags use it; 0
    // means no shorthand.
    const char shorthand = findShorthand('h') == nullptr ? 'h' : 0;
    flags_.addBool("help", shorthand, &helpValue_, false, "help for " + std::string(name()));
}

void Command::initDefaultHelpFlags() {
    initDefaultHelpFlag();
    // Goes through children_ rather than commands(), so pending builders stay unrun; commands()
    // marks their children once they are built.
    for (const auto& child : children_) child->initDefaultHelpFlags();
}

// Most children built later are passed over on the way to the one a run is about: adding a help
// flag to each of them (33 groups under api alone) would be most of the cost of reaching it.
void Command::oweHelpFlags() noexcept {
    helpFlagOwed_ = true;
    for (const auto& child : children_) child->oweHelpFlags();
}

// Pending flags are added before the help flag, so that a command's own "help" or "-h" is seen and
// takes precedence. As with the children's builder, the function is cleared before the call, so it
// may use flags() on this command.
void Command::settleFlags() const {
    auto& self = const_cast<Command&>(*this);
    if (addFlags_) {
        const auto add = std::move(self.addFlags_);
        self.addFlags_ = nullptr;
        add(self.flags_);
    }
    if (helpFlagOwed_) self.initDefaultHelpFlag();
}

// Compares the target's address, not the name, so a "help" flag that a command defines itself is
// not taken for the default one.
bool Command::isDefaultHelpFlag(const Flag& flag) const noexcept {
    const bool* const* target = std::get_if<bool*>(&flag.target);
    return target != nullptr && *target == &helpValue_;
}

bool Command::helpRequested() const {
    const Flag* help = findFlag("help");
    // The isBool() test must come before std::get, which throws if the flag holds another type.
    return help != nullptr && help->isBool() && *std::get<bool*>(help->target);
}

const console::Streams& Command::streams() const noexcept {
    static const console::Streams kStandard(std::cout, std::cerr);
    const Command& r = root();
    return r.streams_ != nullptr ? *r.streams_ : kStandard;
}

// The rule holds its own copy of n and refuses by throwing: exactArgs(2) given 3 words says
// "accepts 2 arg(s), received 3".
ArgsRule exactArgs(int n) {
    return [n](const Command&, const Args& args) {
        if (static_cast<int>(args.size()) != n) {
            throw Error("accepts " + std::to_string(n) + " arg(s), received " + std::to_string(args.size()));
        }
    };
}

ArgsRule minimumArgs(int n) {
    return [n](const Command&, const Args& args) {
        if (static_cast<int>(args.size()) < n) {
            throw Error("requires at least " + std::to_string(n) + " arg(s), only received " +
                        std::to_string(args.size()));
        }
    };
}

}  // namespace veltrane::cli
