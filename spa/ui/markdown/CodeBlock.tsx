import type { Root } from 'hast';
import { toJsxRuntime } from 'hast-util-to-jsx-runtime';
import { memo, useEffect, useMemo, useReducer } from 'react';
import { Fragment, jsx, jsxs } from 'react/jsx-runtime';
import { useTranslation } from 'react-i18next';
import { useCopyText } from '@/ui/use-copy-text';

type Highlighter = typeof import('./highlight');

/** Set once the highlighter's chunk has loaded; from then on known grammars highlight while rendering. */
let highlighter: Highlighter | null = null;

/**
 * The highlighted tree of a block, or null while it shows as plain text: no language, an unknown
 * one, a grammar still loading, or a block that is still being written (it would be highlighted
 * again on every chunk; it is highlighted once when it is complete).
 */
function useHighlighted(code: string, language: string, growing: boolean): Root | null {
  const [, grammarArrived] = useReducer((n: number) => n + 1, 0);
  const grammar = highlighter && language ? highlighter.grammarFor(language) : null;
  const ready = !growing && grammar !== null && highlighter!.isLoaded(grammar);

  useEffect(() => {
    if (growing || ready || !language) return;
    let live = true;
    (async () => {
      highlighter ??= await import('./highlight');
      const wanted = highlighter.grammarFor(language);
      if (wanted === null) return;
      await highlighter.loadGrammar(wanted);
      if (live) grammarArrived();
    })().catch(() => {
      // The chunk could not be loaded: the block stays plain text.
    });
    return () => {
      live = false;
    };
  }, [language, growing, ready]);

  return useMemo(() => (ready ? highlighter!.highlighted(grammar!, code) : null), [ready, grammar, code]);
}

function CopyButton({ code }: { code: string }) {
  const { t } = useTranslation();
  const { copied, copy } = useCopyText();
  return (
    <button type="button" className="md-code__copy" onClick={() => void copy(code)} data-testid="code-copy">
      {copied ? t('common.copied') : t('message_text.copy_code')}
    </button>
  );
}

export interface CodeBlockProps {
  code: string;
  /** The fence's language word as written; outside text, shown only as text. */
  language: string;
  growing: boolean;
}

/** A fenced code block: its language, a copy button, and the code, highlighted when the language is known. */
export const CodeBlock = memo(function CodeBlock({ code, language, growing }: CodeBlockProps) {
  const tree = useHighlighted(code, language, growing);
  return (
    <div className="md-code" data-testid="code-block">
      <div className="md-code__bar">
        <span className="md-code__language">{language}</span>
        <CopyButton code={code} />
      </div>
      <pre className="md-code__body">
        <code data-highlighted={tree ? 'true' : 'false'}>{tree ? toJsxRuntime(tree, { Fragment, jsx, jsxs }) : code}</code>
      </pre>
    </div>
  );
});
