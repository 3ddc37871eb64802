import { act, useState } from 'react';
import { renderScreen } from './render';
import { MarkdownBody, type MarkdownBodyProps } from '@/ui/markdown/MarkdownBody';

/**
 * For tests: renders a message whose text the test then changes, as an answer stream would;
 * `show` renders the next props and waits until React has applied them.
 */
export async function renderStreamedMessage(first: MarkdownBodyProps = { text: '', streaming: true }) {
  let update!: (props: MarkdownBodyProps) => void;
  function Streamed() {
    const [props, setProps] = useState(first);
    update = setProps;
    return <MarkdownBody {...props} />;
  }
  const view = await renderScreen(<Streamed />);
  return { ...view, show: (props: MarkdownBodyProps) => act(async () => update(props)) };
}
