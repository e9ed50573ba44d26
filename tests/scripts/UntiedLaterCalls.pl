#!/usr/bin/env perl
# Prints each call in the given folders' sources that runs work later without tying it to the
# object it belongs to, as "path:line: what": a timer or a connection to a functor with no context
# object (nothing cancels it when what it touches goes), and one whose context is the application
# object while its functor captures the object that asked (the application outlives it).
use strict;
use warnings;
use File::Find;

my $application = qr/^(?:qApp|qGuiApp|Q(?:Core|Gui)?Application::instance\(\))$/;

# The top-level arguments of the call whose '(' is at `open`, split at their commas; strings,
# comments and brackets (template ones too: '<' right after a name) are stepped over.
sub argumentsOf {
    my ($text, $open) = @_;
    my ($depth, $start, @arguments) = (0, $open + 1);
    for (my $i = $open; $i < length $text; $i++) {
        my $c = substr($text, $i, 1);
        if ($c eq '"' || $c eq "'") {
            for ($i++; $i < length $text && substr($text, $i, 1) ne $c; $i++) {
                $i++ if substr($text, $i, 1) eq '\\';
            }
        } elsif (substr($text, $i, 2) eq '//') {
            $i++ while $i < length $text && substr($text, $i, 1) ne "\n";
        } elsif ($c =~ /[([{]/ || ($c eq '<' && substr($text, $i - 1, 1) =~ /\w/ && substr($text, $i + 1, 1) ne '<')) {
            $depth++;
        } elsif ($c =~ /[)\]}>]/) {
            next if $c eq '>' && (substr($text, $i - 1, 1) eq '-' || $depth == 1);
            if (--$depth == 0) {
                push @arguments, substr($text, $start, $i - $start);
                return map { s/^\s+|\s+$//gr } @arguments;
            }
        } elsif ($c eq ',' && $depth == 1) {
            push @arguments, substr($text, $start, $i - $start);
            $start = $i + 1;
        }
    }
    return ();
}

# A lambda that reaches the object it was made in: it captures `this` (or `self`) or everything.
sub capturesItsOwner { return $_[0] =~ /^\[[^\]]*\b(?:this|self)\b/ || $_[0] =~ /^\[\s*[=&]\s*[\],]/; }

my @found;
sub check {
    my ($path) = @_;
    open(my $in, '<', $path) or die "$path: $!";
    my $text = do { local $/; <$in> };
    while ($text =~ /(QTimer::singleShot|(?<![\w.>:~])(?:QObject::)?connect|QMetaObject::invokeMethod)\s*\(/g) {
        my ($call, $at) = ($1, $-[0]);
        my @arguments = argumentsOf($text, $+[0] - 1);
        my $fault;
        if ($call eq 'QTimer::singleShot') {
            my @rest = @arguments[1 .. $#arguments];
            shift @rest if @rest && $rest[0] =~ /^Qt::\w+Timer$/;
            $fault = 'a timer with no context object' if @rest == 1;
            $fault = 'a timer tied to the application object while it reaches its owner'
                if @rest == 2 && $rest[0] =~ $application && capturesItsOwner($rest[1]);
        } elsif ($call eq 'QMetaObject::invokeMethod') {
            $fault = 'a queued call tied to the application object while it reaches its owner'
                if @arguments >= 2 && $arguments[0] =~ $application && capturesItsOwner($arguments[1]);
        } elsif ((@arguments == 3 || (@arguments == 4 && $arguments[3] =~ /^Qt::\w+Connection/))
                 && $arguments[2] !~ /^(?:&|SLOT\(|SIGNAL\()/) {
            $fault = 'a connection to a functor with no context object';
        } elsif (@arguments >= 4 && $arguments[2] =~ $application && capturesItsOwner($arguments[3])) {
            $fault = 'a connection tied to the application object while it reaches its owner';
        }
        push @found, sprintf('%s:%d: %s', $path, 1 + (substr($text, 0, $at) =~ tr/\n//), $fault) if $fault;
    }
}

find({wanted => sub { check($File::Find::name) if /\.(?:h|cpp)$/ }, no_chdir => 1}, @ARGV);
print "$_\n" for sort @found;
