import { useParams } from 'react-router-dom';
import { ContactScreen } from '@/screens/contacts/ContactScreen';

export default function ContactRoute() {
  const { id = '' } = useParams();
  return <ContactScreen key={id} userId={id} />;
}
